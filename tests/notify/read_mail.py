"""Reads a mail message as a mail reader would (Python's email package) and prints what
the report mail test checks, as JSON: the headers, each part's type, charset, encoding
and decoded text, and the longest line of the message as sent."""
import email
import email.policy
import email.utils
import json
import sys

raw = open(sys.argv[1], 'rb').read()
message = email.message_from_bytes(raw, policy=email.policy.default)
date = email.utils.parsedate_to_datetime(message['Date']) if message['Date'] else None
print(json.dumps({
    'to': message['To'],
    'subject': message['Subject'],
    'date': date.timestamp() if date else None,
    'mimeVersion': message['MIME-Version'],
    'type': message.get_content_type(),
    'defects': [str(defect) for defect in message.defects],
    'parts': [{
        'type': part.get_content_type(),
        'charset': part.get_content_charset(),
        'encoding': part['Content-Transfer-Encoding'],
        'text': part.get_payload(decode=True).decode('utf-8'),
        'defects': [str(defect) for defect in part.defects],
    } for part in message.iter_parts()] if message.is_multipart() else [],
    'longestLine': max(len(line) for line in raw.split(b'\n')),
}))
