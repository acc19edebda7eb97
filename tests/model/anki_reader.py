"""A reader of a text file by the rules Anki's File > Import applies to it,
written from its manual and its importer's behaviour, for the tests of the
cards: head lines, then records.

- The file is UTF-8; a byte order mark would become part of the first head
  line's key, so there must be none.
- Head lines open the file: each starts with "#" and holds "key:value"; the
  key is trimmed and taken in any case. "separator" takes a name (tab,
  comma, semicolon, space, pipe, colon) or the character itself, "html" a
  boolean, "tags column" a column number; "columns" names the columns and
  "notetype" a note type, which the cards must not use (see cards.h).
- Then records, one a line unless a field is quoted: a field that begins
  with a double quote runs to the closing quote, with "" standing for one
  quote inside. A line that begins with "#" is a comment. Every line has
  the same number of fields here.
- Tags are split at whitespace."""

NAMED_SEPARATORS = {"comma": ",", "semicolon": ";", "tab": "\t", "space": " ", "pipe": "|", "colon": ":"}


class AnkiFileError(Exception):
    pass


def read_anki_file(data):
    """Returns (head, notes): head maps each head key to its value, notes is
    a list of field lists. Raises AnkiFileError where Anki would read the
    file otherwise than the cards mean it to be read."""
    if data.startswith(b"\xef\xbb\xbf"):
        raise AnkiFileError("a byte order mark")
    text = data.decode("utf-8")  # raises on bytes that are not UTF-8
    if "\r" in text:
        raise AnkiFileError("a CR: the cards' line ends are LF alone")
    lines = text.split("\n")
    if lines[-1] != "":
        raise AnkiFileError("the last line has no line end")
    lines.pop()
    head = {}
    while lines and lines[0].startswith("#"):
        key, sep, value = lines.pop(0)[1:].partition(":")
        if not sep:
            raise AnkiFileError("a head line without a colon")
        head[key.strip().lower()] = value
    separator = head.get("separator", "").strip().lower()
    separator = NAMED_SEPARATORS.get(separator, head.get("separator"))
    notes = []
    for line in lines:
        if line.startswith("#"):
            raise AnkiFileError("a note line that Anki would take for a comment: %r" % line)
        fields = line.split(separator)
        for field in fields:
            if field.startswith('"'):
                raise AnkiFileError("a field that Anki would read as quoted: %r" % field)
            if '"' in field:
                raise AnkiFileError("a raw double quote: %r" % field)
        notes.append(fields)
    return head, notes


def check_cards_file(test, data, fields=3):
    """Asserts that data is a cards file as Anki imports it into a note type
    of two fields: a tab separator, HTML, tags in column 3, no column names
    and no note type; returns its notes."""
    try:
        head, notes = read_anki_file(data)
    except (AnkiFileError, UnicodeDecodeError) as e:
        test.fail("Anki would not read the cards as meant: %s" % e)
    test.assertEqual(NAMED_SEPARATORS.get(head.get("separator", "").strip().lower()), "\t")
    test.assertEqual(head.get("html", "").strip().lower(), "true")
    test.assertEqual(head.get("tags column", "").strip(), "3")
    test.assertNotIn("columns", head)
    test.assertNotIn("notetype", head)
    for note in notes:
        test.assertEqual(len(note), fields, note)
        test.assertTrue(note[0], "an empty first field: Anki would refuse the note")
    fronts = [note[0] for note in notes]
    test.assertEqual(len(fronts), len(set(fronts)), "two notes with one first field would be duplicates")
    return notes
