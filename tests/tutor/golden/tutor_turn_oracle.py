"""An independent reading of a tutor turn's canonical request text and its SHA-256.

    /usr/bin/python3 tutor_turn_oracle.py INPUT.json CANONICAL.txt SHA256.txt   (check)
    /usr/bin/python3 tutor_turn_oracle.py INPUT.json --print                      (print both)

The canonical text is one compact JSON object with the members operationId, conversationId,
expectedRevision, mode, text, focus (kind first, absent optional members as null, or null),
profileId (or null), includeConversations (false when absent), questionId (or null), and only
when given replacesTurnId, afterQuestionId, choice and a non-empty attachments list (kind first;
an image's draftId only when given). Strings use standard JSON escaping with raw UTF-8.
"""
import hashlib
import json
import sys


def canonical(request):
    out = {
        "operationId": request["operationId"],
        "conversationId": request["conversationId"],
        "expectedRevision": request["expectedRevision"],
        "mode": request["mode"],
        "text": request["text"],
    }
    focus = request.get("focus")
    if focus is None:
        out["focus"] = None
    elif focus["kind"] == "card":
        out["focus"] = {"kind": "card", "sessionId": focus.get("sessionId"), "cardId": focus["cardId"],
                        "noteRevision": focus["noteRevision"]}
    else:
        out["focus"] = {"kind": "guide", "documentId": focus["documentId"], "guideId": focus["guideId"],
                        "topicId": focus.get("topicId"), "contentHash": focus.get("contentHash")}
    out["profileId"] = request.get("profileId")
    out["includeConversations"] = request.get("includeConversations", False)
    out["questionId"] = request.get("questionId")
    for key in ("replacesTurnId", "afterQuestionId", "choice"):
        if request.get(key) is not None:
            out[key] = request[key]
    attachments = []
    for attachment in request.get("attachments", []):
        if attachment["kind"] == "text":
            attachments.append({"kind": "text", "name": attachment["name"], "text": attachment["text"]})
        else:
            image = {"kind": "image", "assetId": attachment["assetId"]}
            if attachment.get("draftId") is not None:
                image["draftId"] = attachment["draftId"]
            attachments.append(image)
    if attachments:
        out["attachments"] = attachments
    return json.dumps(out, separators=(",", ":"), ensure_ascii=False)


def main():
    with open(sys.argv[1], encoding="utf-8") as handle:
        text = canonical(json.load(handle))
    digest = hashlib.sha256(text.encode("utf-8")).hexdigest()
    if sys.argv[2] == "--print":
        print(text)
        print(digest)
        return 0
    with open(sys.argv[2], encoding="utf-8") as handle:
        expected_text = handle.read().rstrip("\n")
    with open(sys.argv[3], encoding="utf-8") as handle:
        expected_digest = handle.read().strip()
    if text != expected_text or digest != expected_digest:
        print(f"FAILED:\n ours   {text}\n golden {expected_text}\n {digest} vs {expected_digest}")
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
