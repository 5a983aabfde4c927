#!/usr/bin/env python3
"""Opens a workbook the way a spreadsheet program must be able to, with the
standard library only, and reads cells from it.

Usage: check_workbook.py <workbook.xlsx> [sheet!cell ...]

Checks that the file is a zip whose entries are files under "/" paths,
deflated, with good checksums; that every XML part parses; that every part
has a content type and every override and relationship names a part that is
there; that the shared-string part counts its entries right; and that each
sheet's rows and cells are numbered in order, inside its dimension, and refer
to shared strings that exist. Prints "SHEET 'name' rows columns" per sheet,
then "CELL sheet!cell value" per cell asked for (repr of the value, shared
strings with their _xHHHH_ escapes decoded). At the first fault prints
"FAULT reason" and exits 1.
"""
import posixpath
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
PACKAGE_RELS = "{http://schemas.openxmlformats.org/package/2006/relationships}"
TYPES = "{http://schemas.openxmlformats.org/package/2006/content-types}"
DOCUMENT_RELS = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}"
OFFICE_DOCUMENT = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"
CELL_REF = re.compile(r"^([A-Z]{1,3})([1-9][0-9]*)$")
ESCAPE = re.compile(r"_x([0-9A-Fa-f]{4})_")


class Fault(Exception):
    pass


def expect(condition, reason):
    if not condition:
        raise Fault(reason)


def column_number(letters):
    number = 0
    for letter in letters:
        number = number * 26 + ord(letter) - ord("A") + 1
    return number


def split_ref(ref):
    match = CELL_REF.match(ref)
    expect(match is not None, f"bad cell reference {ref!r}")
    return column_number(match.group(1)), int(match.group(2))


def check_entries(book):
    expect(book.testzip() is None, "an entry fails its checksum")
    names = []
    for info in book.infolist():
        expect(not info.is_dir(), f"folder entry {info.filename!r}")
        expect("\\" not in info.filename, f"backslash in {info.filename!r}")
        expect(info.compress_type == zipfile.ZIP_DEFLATED, f"{info.filename!r} is not deflated")
        names.append(info.filename)
    expect(len(names) == len(set(names)), "an entry appears twice")
    return set(names)


def parse_parts(book, names):
    parts = {}
    for name in names:
        if name.endswith(".xml") or name.endswith(".rels"):
            try:
                parts[name] = ET.fromstring(book.read(name))
            except ET.ParseError as error:
                raise Fault(f"{name} is not well-formed XML: {error}")
    return parts


def check_content_types(parts, names):
    expect("[Content_Types].xml" in parts, "no [Content_Types].xml")
    types = parts["[Content_Types].xml"]
    defaults = {d.get("Extension").lower() for d in types.iter(TYPES + "Default")}
    overrides = {o.get("PartName").lstrip("/") for o in types.iter(TYPES + "Override")}
    for part in overrides:
        expect(part in names, f"content type for missing part {part}")
    for name in names - {"[Content_Types].xml"}:
        extension = name.rsplit(".", 1)[-1].lower()
        expect(name in overrides or extension in defaults, f"{name} has no content type")


def relationship_targets(parts, names, rels_name):
    """Relationship id -> (type, part path), each target checked to be there."""
    source = posixpath.dirname(posixpath.dirname(rels_name))
    targets = {}
    for rel in parts[rels_name].iter(PACKAGE_RELS + "Relationship"):
        if rel.get("TargetMode") == "External":
            continue
        target = rel.get("Target")
        path = target.lstrip("/") if target.startswith("/") else posixpath.normpath(posixpath.join(source, target))
        expect(path in names, f"{rels_name} points at missing part {path}")
        targets[rel.get("Id")] = (rel.get("Type"), path)
    return targets


def rels_of(part):
    return posixpath.join(posixpath.dirname(part), "_rels", posixpath.basename(part) + ".rels")


def read_shared_strings(parts, workbook_targets):
    paths = [path for kind, path in workbook_targets.values() if kind.endswith("/sharedStrings")]
    if not paths:
        return []
    sst = parts[paths[0]]
    texts = ["".join(t.text or "" for t in si.iter(MAIN + "t")) for si in sst.findall(MAIN + "si")]
    unique = sst.get("uniqueCount")
    expect(unique is None or int(unique) == len(texts), f"uniqueCount {unique} but {len(texts)} entries")
    return [ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), text) for text in texts]


def read_sheet(root, name, strings):
    """The sheet's cells by reference; checks numbering, dimension and shared-string indexes."""
    dimension = root.find(MAIN + "dimension")
    expect(dimension is not None, f"{name}: no dimension")
    last_column, last_row = split_ref(dimension.get("ref").split(":")[-1])
    cells = {}
    previous_row = 0
    for row in root.find(MAIN + "sheetData").findall(MAIN + "row"):
        number = int(row.get("r"))
        expect(number > previous_row, f"{name}: row {number} after row {previous_row}")
        previous_row = number
        previous_column = 0
        for cell in row.findall(MAIN + "c"):
            ref = cell.get("r")
            column, cell_row = split_ref(ref)
            expect(cell_row == number, f"{name}: cell {ref} in row {number}")
            expect(column > previous_column, f"{name}: cell {ref} out of column order")
            expect(column <= last_column, f"{name}: cell {ref} outside the dimension")
            previous_column = column
            value = cell.find(MAIN + "v")
            if value is None:
                continue
            if cell.get("t") == "s":
                index = int(value.text)
                expect(0 <= index < len(strings), f"{name}: {ref} refers to shared string {index}")
                cells[ref] = strings[index]
            else:
                cells[ref] = int(value.text)
    expect(previous_row == last_row, f"{name}: dimension ends in row {last_row}, the rows in row {previous_row}")
    return cells, last_row, last_column


def check(path, wanted):
    with zipfile.ZipFile(path) as book:
        names = check_entries(book)
        parts = parse_parts(book, names)
    check_content_types(parts, names)

    documents = relationship_targets(parts, names, "_rels/.rels")
    workbooks = [path for kind, path in documents.values() if kind == OFFICE_DOCUMENT]
    expect(len(workbooks) == 1, "no single office document relationship")
    workbook = workbooks[0]
    expect(rels_of(workbook) in parts, f"no relationships for {workbook}")
    workbook_targets = relationship_targets(parts, names, rels_of(workbook))
    strings = read_shared_strings(parts, workbook_targets)

    sheets = {}
    for sheet in parts[workbook].iter(MAIN + "sheet"):
        name = sheet.get("name")
        rel = sheet.get(DOCUMENT_RELS + "id")
        expect(rel in workbook_targets, f"sheet {name!r} has no relationship {rel}")
        cells, rows, columns = read_sheet(parts[workbook_targets[rel][1]], name, strings)
        sheets[name] = cells
        print("SHEET", repr(name), rows, columns)

    for request in wanted:
        name, ref = request.split("!")
        expect(name in sheets, f"no sheet {name!r}")
        print("CELL", request, repr(sheets[name].get(ref)))


def main():
    try:
        check(sys.argv[1], sys.argv[2:])
    except (Fault, zipfile.BadZipFile, KeyError, ValueError) as error:
        print("FAULT", error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
