#!/usr/bin/python3
"""Independent oracle for the request payload record's hashes: for each JSON body (one per line
of the file named on the command line) prints "<requestContractFingerprint> <wireRequestHash>
<serializedRequestBytes>", computed with hashlib and the standard library's compact JSON."""
import hashlib
import json
import re
import sys

SCHEMA_TAG = "tamrel-output-schema"
WHITE_SPACE = "\u0009\u000a\u000b\u000c\u000d\u0020\u0085\u00a0\u1680" + "".join(
    chr(c) for c in range(0x2000, 0x200B)) + "\u2028\u2029\u202f\u205f\u3000"
HEX = re.compile(r"\A[0-9a-fA-F]*\Z")


def compact(value):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


def message_text(content):
    if isinstance(content, str):
        return content
    if isinstance(content, list):
        return "".join(p["text"] for p in content if isinstance(p, dict) and isinstance(p.get("text"), str))
    return ""


def system_text(body):
    messages = body.get("messages") if isinstance(body, dict) else None
    if not isinstance(messages, list):
        return ""
    return "".join(message_text(m.get("content")) for m in messages
                   if isinstance(m, dict) and m.get("role") == "system")


def identity_enum(values):
    if not isinstance(values, list) or not values:
        return None
    if not all(isinstance(v, str) and len(v.encode()) in (32, 64) and HEX.match(v) for v in values):
        return None
    ordinals = {}
    return [{"nativeIdentityBytes": len(v.encode()), "ordinal": ordinals.setdefault(v, len(ordinals))}
            for v in values]


def redact(value):
    if isinstance(value, list):
        return [redact(v) for v in value]
    if isinstance(value, dict):
        out = {}
        for name, member in value.items():
            shapes = identity_enum(member) if name == "enum" else None
            out[name] = shapes if shapes is not None else redact(member)
        return out
    return value


def rewritten(system):
    open_tag, close_tag = "<" + SCHEMA_TAG + ">", "</" + SCHEMA_TAG + ">"
    start = system.find(open_tag)
    if start < 0:
        return system
    end = system.find(close_tag, start + len(open_tag))
    if end < 0:
        return system
    try:
        schema = json.loads(system[start + len(open_tag):end].strip(WHITE_SPACE))
    except ValueError:
        return system
    return system[:start] + open_tag + compact(redact(schema)) + close_tag + system[end + len(close_tag):]


def main():
    with open(sys.argv[1], encoding="utf-8") as lines:
        for line in lines:
            if not line.strip():
                continue
            body = json.loads(line)
            contract = None
            if isinstance(body, dict):
                contract = {k: redact(body[k]) for k in sorted(body) if k not in ("messages", "input", "session_id")}
            fingerprint = hashlib.sha256(compact([rewritten(system_text(body)), contract]).encode()).hexdigest()
            wire = compact(body).encode()
            print(fingerprint, hashlib.sha256(wire).hexdigest(), len(wire))


main()
