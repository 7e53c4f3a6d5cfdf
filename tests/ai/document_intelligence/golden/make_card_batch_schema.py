"""Writes card_batch_schema_limit_8.json: the card batch schema for a card limit of 8, built
from the schema's tables independently of the C++ builder, as compact JSON in member order.

    /usr/bin/python3 make_card_batch_schema.py > card_batch_schema_limit_8.json
"""
import json


def text(n):
    return {"type": "string", "minLength": 1, "maxLength": n}


def tags():
    return {"type": "array", "maxItems": 32, "items": text(64)}


def kind(name, required, members):
    properties = {"type": {"const": name}}
    properties.update(members)
    properties["tags"] = tags()
    return {"type": "object", "additionalProperties": False, "required": required, "properties": properties}


CARD = 50000
kinds = [
    kind("basic", ["type", "front", "back"], {"front": text(CARD), "back": text(CARD)}),
    kind("definition", ["type", "term", "definition"], {"term": text(CARD), "definition": text(CARD)}),
    kind("multiple_choice", ["type", "question", "options", "correctIndex", "explanation"],
         {"question": text(CARD),
          "options": {"type": "array", "minItems": 4, "maxItems": 4, "items": text(CARD)},
          "correctIndex": {"type": "integer", "minimum": 0, "maximum": 3},
          "explanation": text(CARD)}),
    kind("critical_thinking", ["type", "prompt", "answer"], {"prompt": text(CARD), "answer": text(CARD)}),
    kind("cloze", ["type", "text", "blanks"],
         {"text": text(CARD),
          "blanks": {"type": "array", "minItems": 1, "maxItems": 4, "items": text(160)},
          "mode": {"type": "string", "enum": ["one_at_a_time", "all_together"]}}),
]
schema = {
    "type": "object",
    "additionalProperties": False,
    "required": ["keyIdeas", "cards"],
    "properties": {
        "keyIdeas": {"type": "array", "maxItems": 24, "items": text(200)},
        "cards": {"type": "array", "maxItems": 8, "items": {"oneOf": kinds}},
    },
}
print(json.dumps(schema, separators=(",", ":"), ensure_ascii=False))
