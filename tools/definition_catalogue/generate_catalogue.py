#!/usr/bin/env python3
"""Writes the definition library documents and the system-view symbols.

    generate_catalogue.py [--tables FOLDER] [--output FOLDER]

Every table file (*.txt) of the tables folder, by default tables/ beside this
script, describes one library document; the documents go to
FOLDER/definitions/<document>.xml and the symbols to FOLDER/symbols/<name>.png.
FOLDER defaults to the repository's resources/ folder, where the generated files
are committed; a test runs this script into a temporary folder and compares.

A table file holds, in this order:

    # comment lines and blank lines, which may stand anywhere
    document TavrinControlComponentConf
    modified 6/2/2025 9:00:00 AM             (the header's free XML_MOD_TIME text)
    opening-comment Some text                (optional: a comment before the declaration)

then any number of tables, each a keyword line followed by a pipe table:

    definitions                              one DEFINITION element per row
    | ID     | NAME | DESC       |
    |--------|------|------------|
    | 112000 | Dial | Round Dial |

    children IO                              one IO element per row, inside the
    | DEFINITION | G_1_T_4_IN | IN_1 |        DEFINITION whose ID the first column names
    |------------|------------|------|
    | 70000      | 1          | TRUE |

A column is an attribute, written in column order; an empty cell leaves the
attribute out. Definitions keep the order of their rows, a definition's
children the order of their tables and rows. Two forms help texts that a
plain cell cannot hold:

    \\n in a cell                           a line break, written as "&#10;"
    a STR_LIST column                        texts separated by ';', written as
                                             STR_0, STR_1, ... in that order

and one line fills a long list of value texts by rule:

    byte-labels 800408 4                     STR_0 to STR_255 of the CTL_PARAMETER
                                             with ID 4 of definition 800408: "0x"
                                             and two hex digits, then for a
                                             printable character a blank and the
                                             character in parentheses

Beside the documents, the tables folder keeps NewModulePanels.list: one pipe
table (columns ID and NAME) of the DSP and control-logic modules whose editor
panel, "Tavrin_" + NAME + "_xml", is still to be drawn. It is checked against
the module documents (the module exists and carries that NAME) and writes
nothing.

Any slip stops the script with the file and line, and then nothing is written.
"""

import argparse
import os
import re
import sys

sys.dont_write_bytecode = True  # leave no cache files in the source tree

import symbols  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TABLES = os.path.join(HERE, "tables")
DEFAULT_OUTPUT = os.path.normpath(os.path.join(HERE, "..", "..", "resources"))

PANEL_LIST = "NewModulePanels.list"
TEXT_LIST_COLUMN = "STR_LIST"
LINE_BREAK = "\\n"

# The byte labels that read better as a name, and the characters shown bare
# because in parentheses they would read as something else.
BYTE_LABEL_NAMES = {0x00: "null", 0x0a: "<LF>", 0x0d: "<CR>"}
BARE_BYTES = (0x22, 0x26, 0x27, 0x28, 0x29)

MODULE_DOCUMENTS = ("TavrinDSPComponentConf", "TavrinCTLComponentConf")

NAME_PATTERN = re.compile(r"[A-Za-z_][A-Za-z0-9_]*$")
DECLARATION = '<?xml version="1.0" encoding="utf-8" ?>'


class TableError(Exception):
    pass


class Element:
    def __init__(self, tag, attributes):
        self.tag = tag
        self.attributes = attributes    # [(name, value)] in column order
        self.children = []


class Document:
    def __init__(self, path):
        self.path = path
        self.name = None
        self.modified = None
        self.opening_comment = None
        self.definitions = []
        self.by_id = {}


def fail(path, line, message):
    raise TableError("%s:%d: %s" % (path, line, message))


def split_row(path, number, line, width=None):
    if not (line.startswith("|") and line.endswith("|")):
        fail(path, number, "a table row starts and ends with '|'")

    cells = [cell.strip() for cell in line[1:-1].split("|")]

    if width is not None and len(cells) != width:
        fail(path, number, "expected %d cells, found %d" % (width, len(cells)))

    return cells


def check_value(path, number, value):
    if any(ord(c) < 0x20 or ord(c) > 0x7e for c in value):
        fail(path, number, "cell %r is not printable ASCII" % value)


def read_table(path, lines, start):
    """The header, the rows (each with its line number) and the index of the line after the table."""
    number, header_line = lines[start]
    header = split_row(path, number, header_line)

    for name in header:
        if not NAME_PATTERN.match(name):
            fail(path, number, "column %r is not an attribute name" % name)

    if len(set(header)) != len(header):
        fail(path, number, "a column appears twice")

    if start + 1 >= len(lines) or not re.match(r"\|[\s|:-]+\|$", lines[start + 1][1]):
        fail(path, number, "the header row must be followed by a '|---|' row")

    split_row(path, lines[start + 1][0], lines[start + 1][1], len(header))

    rows = []
    index = start + 2

    while index < len(lines) and lines[index][1].startswith("|"):
        row_number, text = lines[index]
        cells = split_row(path, row_number, text, len(header))

        for cell in cells:
            check_value(path, row_number, cell)

        rows.append((row_number, cells))
        index += 1

    return header, rows, index


def add_definitions(document, number, header, rows):
    path = document.path

    if header[0] != "ID":
        fail(path, number, "a definitions table starts with the column ID")

    for number, cells in rows:
        identifier = cells[0]

        if identifier in document.by_id:
            fail(path, number, "definition %s is given twice" % identifier)

        definition = Element("DEFINITION", [(n, v) for n, v in zip(header, cells) if v != ""])
        document.definitions.append(definition)
        document.by_id[identifier] = definition


def row_attributes(header, cells):
    """The attributes of a row, with a text list spread over its numbered names."""
    attributes = []

    for name, value in zip(header, cells):
        if value == "":
            continue

        if name == TEXT_LIST_COLUMN:
            attributes += [("STR_%d" % i, text.strip()) for i, text in enumerate(value.split(";"))]
        else:
            attributes.append((name, value))

    return attributes


def add_children(document, number, tag, header, rows):
    path = document.path

    if header[0] != "DEFINITION":
        fail(path, number, "a children table starts with the column DEFINITION")

    for number, cells in rows:
        parent = document.by_id.get(cells[0])

        if parent is None:
            fail(path, number, "no definition %s above this row" % cells[0])

        parent.children.append(Element(tag, row_attributes(header[1:], cells[1:])))


def byte_label(value):
    label = "0x%02x" % value

    if value in BYTE_LABEL_NAMES:
        return "%s (%s)" % (label, BYTE_LABEL_NAMES[value])

    if 0x20 <= value <= 0x7e and value not in BARE_BYTES:
        return "%s (%s)" % (label, chr(value))

    return label


def add_byte_labels(document, number, rest):
    path = document.path
    words = rest.split()

    if len(words) != 2:
        fail(path, number, "byte-labels needs a definition ID and a parameter ID")

    definition = document.by_id.get(words[0])

    if definition is None:
        fail(path, number, "no definition %s above this line" % words[0])

    for child in definition.children:
        if child.tag == "CTL_PARAMETER" and dict(child.attributes).get("ID") == words[1]:
            if any(name.startswith("STR_") for name, _ in child.attributes):
                fail(path, number, "parameter %s already has value texts" % words[1])

            child.attributes += [("STR_%d" % value, byte_label(value)) for value in range(256)]
            return

    fail(path, number, "definition %s has no CTL_PARAMETER %s" % (words[0], words[1]))


def read_lines(path):
    """The numbered lines that are neither blank nor comments."""
    with open(path, "rb") as file:
        raw_lines = file.read().split(b"\n")

    lines = []

    for number, raw in enumerate(raw_lines, 1):
        if any(byte > 0x7e for byte in raw):
            fail(path, number, "the line is not plain ASCII")

        lines.append((number, raw.decode("ascii").strip()))

    return [(n, line) for n, line in lines if line and not line.startswith("#")]


def read_document(path):
    document = Document(path)
    lines = read_lines(path)
    index = 0

    while index < len(lines):
        number, line = lines[index]
        keyword, _, rest = line.partition(" ")
        rest = rest.strip()

        if keyword in("document", "modified", "opening-comment"):
            if not rest:
                fail(path, number, "%s needs a value" % keyword)

            check_value(path, number, rest)

            if keyword == "document":
                document.name = rest
            elif keyword == "modified":
                document.modified = rest
            else:
                if "--" in rest:
                    fail(path, number, "a comment cannot hold '--'")
                document.opening_comment = rest

            index += 1
        elif keyword == "byte-labels":
            add_byte_labels(document, number, rest)
            index += 1
        elif keyword in("definitions", "children"):
            if index + 1 >= len(lines) or not lines[index + 1][1].startswith("|"):
                fail(path, number, "a table must follow '%s'" % keyword)

            header_number = lines[index + 1][0]
            header, rows, index = read_table(path, lines, index + 1)

            if keyword == "definitions":
                add_definitions(document, header_number, header, rows)
            elif NAME_PATTERN.match(rest):
                add_children(document, header_number, rest, header, rows)
            else:
                fail(path, number, "children needs an element name")
        else:
            fail(path, number, "unknown line %r" % line)

    if document.name is None or document.modified is None:
        fail(path, 1, "the file must name its document and its modified time")

    if os.path.splitext(os.path.basename(path))[0] != document.name:
        fail(path, 1, "the file must be named after its document %s" % document.name)

    return document


def escape(value):
    value = value.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")
    return value.replace(LINE_BREAK, "&#10;")


def write_element(out, element, indent):
    attributes = "".join(' %s="%s"' % (name, escape(value)) for name, value in element.attributes)

    if not element.children:
        out.append("%s<%s%s></%s>" % (indent, element.tag, attributes, element.tag))
        return

    out.append("%s<%s%s>" % (indent, element.tag, attributes))

    for child in element.children:
        write_element(out, child, indent + "  ")

    out.append("%s</%s>" % (indent, element.tag))


def document_text(document):
    out = []

    if document.opening_comment:
        out.append("<!-- %s -->" % document.opening_comment)

    out.append(DECLARATION)
    out.append("<TAVRIN>")
    out.append('  <TAVRIN_HEADER XML_TYPE="4" XML_MOD_TIME="%s"></TAVRIN_HEADER>' % escape(document.modified))
    out.append("  <LIBRARY>")

    for definition in document.definitions:
        write_element(out, definition, "    ")

    out.append("  </LIBRARY>")
    out.append("</TAVRIN>")
    return "\n".join(out) + "\n"


def check_panel_list(path, documents):
    """Each row of the panel list names a module of the module documents by its ID and NAME, once."""
    lines = read_lines(path)

    if not lines or not lines[0][1].startswith("|"):
        fail(path, lines[0][0] if lines else 1, "the panel list is one table")

    header, rows, end = read_table(path, lines, 0)

    if header != ["ID", "NAME"]:
        fail(path, lines[0][0], "the panel list has the columns ID and NAME")

    if end != len(lines):
        fail(path, lines[end][0], "the panel list is one table")

    modules = {}

    for document in documents:
        if document.name in MODULE_DOCUMENTS:
            for identifier, definition in document.by_id.items():
                modules[identifier] = dict(definition.attributes).get("NAME")

    listed = set()

    for number, (identifier, name) in rows:
        if identifier not in modules:
            fail(path, number, "no module %s in the module tables" % identifier)

        if modules[identifier] != name:
            fail(path, number, "module %s is named %s, not %s" % (identifier, modules[identifier], name))

        if name in listed:
            fail(path, number, "%s is listed twice" % name)

        listed.add(name)


def generated_files(tables):
    """Every output file as (path below the output folder, bytes)."""
    files = []
    documents = []

    for table in sorted(os.listdir(tables)):
        if table.endswith(".txt"):
            document = read_document(os.path.join(tables, table))
            documents.append(document)
            files.append((os.path.join("definitions", document.name + ".xml"),
                           document_text(document).encode("ascii")))

    if os.path.exists(os.path.join(tables, PANEL_LIST)):
        check_panel_list(os.path.join(tables, PANEL_LIST), documents)

    for name, data in symbols.draw_all():
        files.append((os.path.join("symbols", name + ".png"), data))

    return files


def main():
    parser = argparse.ArgumentParser(description="Writes the definition library documents and the system-view symbols.")
    parser.add_argument("--tables", default=TABLES, help="folder of the table files")
    parser.add_argument("--output", default=DEFAULT_OUTPUT, help="folder that receives definitions/ and symbols/")
    arguments = parser.parse_args()

    try:
        files = generated_files(arguments.tables)
    except TableError as error:
        print("generate_catalogue: %s" % error, file=sys.stderr)
        return 1

    for relative, data in files:
        path = os.path.join(arguments.output, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)

        with open(path, "wb") as file:
            file.write(data)

    return 0


if __name__ == "__main__":
    sys.exit(main())
