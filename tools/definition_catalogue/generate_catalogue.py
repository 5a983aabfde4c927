#!/usr/bin/env python3
"""Writes the definition library documents, the devices' default layouts and
the images the definitions name.

    generate_catalogue.py [--tables FOLDER] [--output FOLDER]

Every table file (*.txt) of the tables folder, by default tables/ beside this
script, describes one library document; the documents go to
FOLDER/definitions/<document>.xml and the system-view symbols (symbols.py) to
FOLDER/symbols/<name>.png. FOLDER defaults to the repository's resources/ folder, where the generated files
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

    attributes                               more attributes of the definitions
    | ID     | TEMPLATE       |                 above, which must not have them yet
    |--------|----------------|
    | 112000 | DialTemplate   |

    children IO                              one IO element per row, inside the
    | DEFINITION | G_1_T_4_IN | IN_1 |        DEFINITION whose ID the first column names
    |------------|------------|------|
    | 70000      | 1          | TRUE |

    children FIELD in MSG                    one FIELD element per row, inside the MSG
    | DEFINITION | MSG | ID | NAME |          child of that DEFINITION whose first
    |------------|-----|----|------|          attribute the second column gives (an
    | 2000000    | 1   | 0  | Head |          empty cell: its only MSG child)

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

The folder layouts/ of the tables folder holds the default layouts: one table
file per embedded layout document (a device's default schematic or panel),
written to FOLDER/layouts/<layout>.xml:

    layout Halvoran_0808_Schematic           (the file and resource name)
    type 1                                   (the header's XML_TYPE)

    element SCHEMATIC                        the layout element beside the header,
    | NAME      | DSP_TYPE |                  one row of its attributes
    |-----------|----------|
    | Schematic | 0        |

    children COMPONENT                       one element per row, inside the layout
    | WITHIN   | DEF_ID | COMP_ID |           element, or inside the group element
    |----------|--------|---------|           the first column names (made at its
    |          | 3      | 5       |           first row, in row order)
    | CPU_COMP | 65529  | 1       |

Device icons and panel pictures (pictures.py) go to FOLDER/icons/<name>.png and
FOLDER/pictures/<name>.png, the title-bar button images (buttons.py) to
FOLDER/buttons/<name>.png.

Beside the documents, the tables folder may keep NewModulePanels.list: one pipe
table (columns ID and NAME) of the DSP and control-logic modules whose editor
panel, "Tavrin_" + NAME + "_xml", is still to be drawn. It is checked against
the module documents (the module exists and carries that NAME) and writes
nothing.

ModulePanels.list, beside it, names the parameter panels that are drawn
(panels.py): each goes to FOLDER/layouts/Tavrin_<panel>.xml. A panel may show
only modules of the module tables, and none of NewModulePanels.list.
CardPanels.list names the panels of the IO card modules, drawn the same way
(panels.py) into the same folder.

Every control a layout binds to a module parameter, in a default layout or a
drawn panel, must address a value the module holds by the parameter's
DUPLICATE_POLICY (bindings.py), or the script stops at its row.

Any slip stops the script with the file and line, and then nothing is written.
"""

import argparse
import functools
import os
import re
import sys

sys.dont_write_bytecode = True  # leave no cache files in the source tree

import bindings  # noqa: E402
import buttons  # noqa: E402
import panels  # noqa: E402
import pictures  # noqa: E402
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
LAYOUTS = "layouts"

# What the application's own file header names, so that a layout reads like a
# file the application wrote.
APPLICATION = "DravikConsole"
APPLICATION_VERSION = "4_0_0"


class TableError(Exception):
    pass


class Element:
    def __init__(self, tag, attributes):
        self.tag = tag
        self.attributes = attributes    # [(name, value)] in column order
        self.children = []
        self.line = None                # the table row it was read from, when it was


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


def add_attributes(document, number, header, rows):
    path = document.path

    if header[0] != "ID":
        fail(path, number, "an attributes table starts with the column ID")

    for number, cells in rows:
        definition = document.by_id.get(cells[0])

        if definition is None:
            fail(path, number, "no definition %s above this row" % cells[0])

        present = set(name for name, _ in definition.attributes)

        for name, value in zip(header[1:], cells[1:]):
            if value == "":
                continue

            if name in present:
                fail(path, number, "definition %s has %s already" % (cells[0], name))

            definition.attributes.append((name, value))


def find_group(path, number, parent, tag, key):
    """The child of parent with the tag whose first attribute is key; with an
    empty key its only child of that tag."""
    matches = [child for child in parent.children if child.tag == tag
               and (key == "" or (child.attributes and child.attributes[0][1] == key))]

    if not matches:
        fail(path, number, "no %s in this definition" % " ".join(word for word in (tag, key) if word))

    if len(matches) > 1:
        fail(path, number, "%d %s elements to choose from: name one" % (len(matches), tag) if key == ""
             else "%s %s is given twice in this definition" % (tag, key))

    return matches[0]


def add_nested_children(document, number, tag, within, header, rows):
    path = document.path

    if header[0] != "DEFINITION" or len(header) < 2 or header[1] != within:
        fail(path, number, "a nested children table starts with the columns DEFINITION and %s" % within)

    for number, cells in rows:
        definition = document.by_id.get(cells[0])

        if definition is None:
            fail(path, number, "no definition %s above this row" % cells[0])

        group = find_group(path, number, definition, within, cells[1])
        group.children.append(Element(tag, row_attributes(header[2:], cells[2:])))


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

        if keyword in ("document", "modified", "opening-comment"):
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
        elif keyword in ("definitions", "attributes", "children"):
            if index + 1 >= len(lines) or not lines[index + 1][1].startswith("|"):
                fail(path, number, "a table must follow '%s'" % keyword)

            header_number = lines[index + 1][0]
            header, rows, index = read_table(path, lines, index + 1)

            words = rest.split()

            if keyword == "definitions":
                add_definitions(document, header_number, header, rows)
            elif keyword == "attributes":
                add_attributes(document, header_number, header, rows)
            elif len(words) == 1 and NAME_PATTERN.match(words[0]):
                add_children(document, header_number, words[0], header, rows)
            elif len(words) == 3 and words[1] == "in" and NAME_PATTERN.match(words[0]) and NAME_PATTERN.match(words[2]):
                add_nested_children(document, header_number, words[0], words[2], header, rows)
            else:
                fail(path, number, "children needs an element name, or a name, 'in' and a name")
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


class Layout:
    def __init__(self, path):
        self.path = path
        self.name = None
        self.xml_type = None
        self.element = None
        self.groups = {}


def add_layout_children(layout, number, tag, header, rows):
    path = layout.path

    if header[0] != "WITHIN":
        fail(path, number, "a layout's children table starts with the column WITHIN")

    for number, cells in rows:
        parent = layout.element

        if cells[0] != "":
            if not NAME_PATTERN.match(cells[0]):
                fail(path, number, "%r is not an element name" % cells[0])

            if cells[0] not in layout.groups:
                layout.groups[cells[0]] = Element(cells[0], [])
                layout.element.children.append(layout.groups[cells[0]])

            parent = layout.groups[cells[0]]

        child = Element(tag, [(n, v) for n, v in zip(header[1:], cells[1:]) if v != ""])
        child.line = number
        parent.children.append(child)


def read_layout(path):
    layout = Layout(path)
    lines = read_lines(path)
    index = 0

    while index < len(lines):
        number, line = lines[index]
        keyword, _, rest = line.partition(" ")
        rest = rest.strip()

        if keyword in ("layout", "type"):
            if keyword == "layout" and NAME_PATTERN.match(rest):
                layout.name = rest
            elif keyword == "type" and re.match(r"[0-9]+$", rest):
                layout.xml_type = rest
            else:
                fail(path, number, "%s needs %s" % (keyword, "a resource name" if keyword == "layout" else "a number"))

            index += 1
        elif keyword in ("element", "children"):
            if not NAME_PATTERN.match(rest):
                fail(path, number, "%s needs an element name" % keyword)

            if index + 1 >= len(lines) or not lines[index + 1][1].startswith("|"):
                fail(path, number, "a table must follow '%s'" % keyword)

            header_number = lines[index + 1][0]
            header, rows, index = read_table(path, lines, index + 1)

            if keyword == "element":
                if layout.element is not None:
                    fail(path, number, "a layout has one element")

                if len(rows) != 1:
                    fail(path, header_number, "the element table has one row")

                layout.element = Element(rest, [(n, v) for n, v in zip(header, rows[0][1]) if v != ""])
            elif layout.element is None:
                fail(path, number, "children come after the element")
            else:
                add_layout_children(layout, header_number, rest, header, rows)
        else:
            fail(path, number, "unknown line %r" % line)

    if layout.name is None or layout.xml_type is None or layout.element is None:
        fail(path, 1, "the file must name its layout, its type and its element")

    if os.path.splitext(os.path.basename(path))[0] != layout.name:
        fail(path, 1, "the file must be named after its layout %s" % layout.name)

    return layout


def layout_text(layout):
    out = [DECLARATION, "<TAVRIN>",
           '  <TAVRIN_HEADER XML_TYPE="%s" XML_CONSOLE_APP="%s" XML_APP_VERSION="%s" XML_OEM_ID="1"></TAVRIN_HEADER>'
           % (layout.xml_type, APPLICATION, APPLICATION_VERSION)]
    write_element(out, layout.element, "  ")
    out.append("</TAVRIN>")
    return "\n".join(out) + "\n"


def module_definitions(documents):
    """Every module of the module documents by NAME."""
    modules = {}

    for document in documents:
        if document.name in MODULE_DOCUMENTS:
            for definition in document.definitions:
                modules[dict(definition.attributes).get("NAME")] = definition

    return modules


def check_layout_bindings(layout, modules):
    """Fails unless every control of the layout addresses a value its module holds."""
    unheld = bindings.unheld_binding(layout.element, modules)

    if unheld is not None:
        element, problem = unheld
        fail(layout.path, element.line or 1, "%s binds %s" % (element.tag, problem))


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

    return listed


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

    undrawn = set()

    if os.path.exists(os.path.join(tables, PANEL_LIST)):
        undrawn = check_panel_list(os.path.join(tables, PANEL_LIST), documents)

    layouts = os.path.join(tables, LAYOUTS)

    if os.path.isdir(layouts):
        modules = module_definitions(documents)

        for table in sorted(os.listdir(layouts)):
            if table.endswith(".txt"):
                layout = read_layout(os.path.join(layouts, table))
                check_layout_bindings(layout, modules)
                files.append((os.path.join("layouts", layout.name + ".xml"), layout_text(layout).encode("ascii")))

    files += panels.panel_files(tables, documents, undrawn, sys.modules[__name__])
    return files + list(image_files())


@functools.lru_cache(maxsize=None)
def image_files():
    """The symbols, icons, pictures and title-bar buttons as (path below the output folder, bytes).
    They depend on no table, so a process that generates often draws them once."""
    return tuple([(os.path.join("symbols", name + ".png"), data) for name, data in symbols.draw_all()]
                 + [(os.path.join("icons", name + ".png"), data) for name, data in pictures.draw_icons()]
                 + [(os.path.join("pictures", name + ".png"), data) for name, data in pictures.draw_pictures()]
                 + [(os.path.join("buttons", name + ".png"), data) for name, data in buttons.draw_all()])


def main():
    parser = argparse.ArgumentParser(description="Writes the definition library documents, default layouts and images.")
    parser.add_argument("--tables", default=TABLES, help="folder of the table files")
    parser.add_argument("--output", default=DEFAULT_OUTPUT, help="folder that receives definitions/, layouts/, symbols/, icons/, pictures/ and buttons/")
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
