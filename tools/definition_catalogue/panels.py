"""The parameter panels that the editors open for a module, a mic/line pre or a
device's resources: one expandable layout per row of tables/ModulePanels.list,
drawn from the parameters of the modules the row names.

The list is one pipe table:

    | PANEL    | MODULES            | PARAMETERS    | DIRECTION  |
    |----------|--------------------|---------------|------------|
    | PEQ____0 | PEQ____0           |               | Horizontal |
    | Halvoran_8HW | HW_____0       | MIC_PRE_PARAM | Vertical   |

PANEL names the resource "Tavrin_" + PANEL + "_xml"; MODULES the module
definitions (NAME, ';' between several) whose parameters the panel shows; an
empty PARAMETERS shows every parameter, a column name of the parameter tables
only the rows that have it set; DIRECTION is the way the per-channel copies run.

Each shown parameter gets its name and its control (a toggle for on/off
values, a meter for read-only levels, else a slider), bound to the module by its
definition name at the first value its DUPLICATE_POLICY gives the module
(bindings.py): values kept once per module and once per band at channel 255
(the first band), values per channel and per band of channel 0 at channel 0; a
control-logic block's parameter through the control-logic prefix (DRV_PROC_T
1). A parameter repeated per channel is marked to be repeated per input (per
output for a signal source) when the panel is expanded for a module.
Horizontal panels give each parameter a row, its name on the left and its
copies running right; vertical panels a column, its name on top and its
copies running down. Byte-block values have no control. A module without a
parameter to show (a logic gate, a summer, a block of byte blocks only) gets
the list of its points, as a card without values does.

The IO card modules have panels of their own, one per row of
tables/CardPanels.list:

    | CARD     | PARAMETERS            |
    |----------|-----------------------|
    | ACardIn0 | DRVANLG0.0;SYS____0.0 |

CARD names the card module (the resource is "Tavrin_" + CARD + "_xml");
PARAMETERS the per-point values that the schematic's fixed modules keep for
the card's points, as the module's NAME, a dot and the parameter's ID (';'
between several; empty for none). A card panel runs down the card's points,
one row each: the point's label, then a control per value. Its copies repeat
per output for an input card (a signal source), per input otherwise.
"""

import os

import bindings

# The catalogue generator's table reader, set by panel_files.
catalogue = None

PANEL_LIST = "ModulePanels.list"
CARD_LIST = "CardPanels.list"
CARD_COLUMNS = ["CARD", "PARAMETERS"]
PANEL_PREFIX = "Tavrin_"

SLIDER, TOGGLE, METER, LABEL = "112002", "112005", "112004", "112100"
COLUMNS = ["PANEL", "MODULES", "PARAMETERS", "DIRECTION"]
DIRECTIONS = ("Horizontal", "Vertical")

MARGIN = 10
LABEL_WIDTH = 140
ROW_HEIGHT = 40
COLUMN_WIDTH = 130
GAP = 10
DEFINITION_NAMES = {SLIDER: "HorizontalSlider", TOGGLE: "ToggleButton", METER: "HorizontalMeter"}
# A meter is drawn at least 40 high (its value text sits under the bar).
SIZES = {SLIDER: (120, 30), TOGGLE: (90, 30), METER: (120, 40)}
SLOT = 120

# Light controls with dark text (toggles, drawn dark, with light text), and
# names written straight on the panel.
CONTROL_LOOK = [("COMP_COLOR", "lightgrey"), ("BORDER_COLOR", "grey")]
LABEL_LOOK = [("COMP_COLOR", "transparentBlack"), ("BORDER_COLOR", "transparentBlack"), ("TEXT_COLOR", "black")]

ON_OFF, BYTE_BLOCK, LEVEL = "1", "4", "1"


class Parameter:
    def __init__(self, module, attributes, source, tag):
        self.module = module
        self.values = dict(attributes)
        self.source = source
        self.tag = tag

    def control(self):
        if self.values.get("VT") == ON_OFF:
            return TOGGLE

        return METER if self.values.get("MODTYPE") == LEVEL and self.values.get("NO_PRESET") == "TRUE" else SLIDER

    def per_channel(self):
        return self.values.get("DUPLICATE_POLICY") == "CHANNEL"

    def first_address(self):
        """The channel and aux index of the parameter's first value; (0, 0) for
        a parameter its module keeps no value of, which the binding check refuses."""
        return bindings.first_address(self.values) or (0, 0)

    def processing_kind(self):
        return bindings.processing_kind(self.tag, self.values)


def parameters_of(definition, name, flag):
    shown = []

    for child in definition.children:
        if child.tag not in bindings.PARAMETER_TAGS:
            continue

        parameter = Parameter(name, child.attributes, definition, child.tag)

        if parameter.values.get("VT") == BYTE_BLOCK:
            continue

        if flag and parameter.values.get(flag) != "TRUE":
            continue

        shown.append(parameter)

    return shown


def control_element(parameter, x, y, direction, source_module, row_pitch=None):
    width, height = SIZES[parameter.control()]
    text = "white" if parameter.control() == TOGGLE else "black"
    channel, aux = parameter.first_address()
    attributes = ([("DEF_ID", parameter.control()), ("DEF_NAME", DEFINITION_NAMES[parameter.control()]),
                   ("NAME", parameter.values.get("NAME", "")),
                   ("X", str(x)), ("Y", str(y)), ("WIDTH", str(width)), ("HEIGHT", str(height))]
                  + CONTROL_LOOK + [("TEXT_COLOR", text),
                                    ("MOD_DEF_NAME", parameter.module), ("MOD_TYPE", parameter.values.get("MODTYPE", "0")),
                                    ("CHNL_ID", str(channel)), ("AUX_ID", str(aux)), ("PARAM_ID", parameter.values.get("ID", "0"))])

    if parameter.processing_kind() != 0:
        attributes.append((bindings.PROCESSING_KIND, str(parameter.processing_kind())))

    if parameter.per_channel():
        attributes += per_channel_attributes(source_module, direction, GAP if row_pitch is None else row_pitch - height)

    return catalogue.Element("COMPONENT", attributes)


def per_channel_attributes(source_module, direction, step):
    return [("PER_OUTPUT" if source_module else "PER_INPUT", "TRUE"), ("CHANNEL_DIRECTION", direction),
            ("MULTI_X_OFFSET", str(GAP)), ("MULTI_Y_OFFSET", str(step))]


def label_element(parameter, x, y, width):
    return catalogue.Element("COMPONENT", [("DEF_ID", LABEL), ("X", str(x)), ("Y", str(y)),
                                           ("WIDTH", str(width)), ("HEIGHT", "20")] + LABEL_LOOK
                                          + [("LABEL_TEXT", parameter.values.get("NAME", ""))])


def panel_layout(path, number, cells, modules, undrawn):
    panel, names, flag, direction = cells

    if not catalogue.NAME_PATTERN.match(panel):
        catalogue.fail(path, number, "a panel name is a resource name, not %r" % panel)

    if direction not in DIRECTIONS:
        catalogue.fail(path, number, "the direction is Horizontal or Vertical, not %r" % direction)

    parameters = []
    sources = {}

    for name in [n.strip() for n in names.split(";")]:
        if name not in modules:
            catalogue.fail(path, number, "no module %s in the module tables" % name)

        if name in undrawn:
            catalogue.fail(path, number, "%s is still to be drawn (NewModulePanels.list)" % name)

        definition = modules[name]
        sources[name] = dict(definition.attributes).get("IS_SIGNAL_SOURCE") == "TRUE"
        parameters += parameters_of(definition, name, flag)

    if not parameters:
        if flag or len(sources) != 1:
            catalogue.fail(path, number, "panel %s shows no parameter" % panel)

        return point_list_element(panel, list(sources.values())[0])

    element = catalogue.Element("EXPANABLE_PANEL", [])

    for i, parameter in enumerate(parameters):
        source = sources[parameter.module]

        if direction == "Horizontal":
            y = MARGIN + i * ROW_HEIGHT
            element.children.append(label_element(parameter, MARGIN, y + 5, LABEL_WIDTH - GAP))
            element.children.append(control_element(parameter, MARGIN + LABEL_WIDTH, y, direction, source))
        else:
            x = MARGIN + i * COLUMN_WIDTH
            element.children.append(label_element(parameter, x, MARGIN, COLUMN_WIDTH - GAP))
            element.children.append(control_element(parameter, x, MARGIN + 30, direction, source))

    if direction == "Horizontal":
        width, height = MARGIN + LABEL_WIDTH + SLOT + MARGIN, MARGIN + len(parameters) * ROW_HEIGHT
    else:
        width, height = MARGIN + len(parameters) * COLUMN_WIDTH, MARGIN + 30 + ROW_HEIGHT

    element.attributes = [("DEF_ID", "130021"), ("NAME", panel), ("WIDTH", str(width)), ("HEIGHT", str(height))]
    check_bindings(path, number, element, modules)
    return element


def check_bindings(path, number, element, modules):
    """Fails unless every control of the panel addresses a value its module holds."""
    unheld = bindings.unheld_binding(element, modules)

    if unheld is not None:
        catalogue.fail(path, number, "control %r binds %s" % (dict(unheld[0].attributes).get("NAME", ""), unheld[1]))


def read_layouts(path, columns, list_name, row_name, element_of):
    """The layouts of one list, a pipe table whose first column names the
    panel; element_of(number, cells) draws a row's element. Any slip fails."""
    lines = catalogue.read_lines(path)

    if not lines or not lines[0][1].startswith("|"):
        catalogue.fail(path, lines[0][0] if lines else 1, "the %s is one table" % list_name)

    header, rows, end = catalogue.read_table(path, lines, 0)

    if header != columns:
        catalogue.fail(path, lines[0][0], "the %s has the columns %s" % (list_name, ", ".join(columns)))

    if end != len(lines):
        catalogue.fail(path, lines[end][0], "the %s is one table" % list_name)

    layouts = []
    seen = set()

    for number, cells in rows:
        if cells[0] in seen:
            catalogue.fail(path, number, "%s %s is listed twice" % (row_name, cells[0]))

        seen.add(cells[0])
        layout = catalogue.Layout(path)
        layout.name = PANEL_PREFIX + cells[0]
        layout.xml_type = "6"
        layout.element = element_of(number, cells)
        layouts.append(layout)

    return layouts


def read_panel_list(path, documents, undrawn):
    """The layouts of the panel list as Layout objects; any slip fails."""
    modules = catalogue.module_definitions(documents)
    return read_layouts(path, COLUMNS, "panel list", "panel",
                        lambda number, cells: panel_layout(path, number, cells, modules, undrawn))


def point_label_element(x, y, source_card):
    """The label of a card's point: its point label, repeated down the card's points."""
    return catalogue.Element("COMPONENT", [("DEF_ID", LABEL), ("X", str(x)), ("Y", str(y)),
                                           ("WIDTH", str(COLUMN_WIDTH - GAP)), ("HEIGHT", str(SIZES[SLIDER][1]))]
                                          + LABEL_LOOK + [("DYNAMIC_LABEL_TEXT", "#o" if source_card else "#i")]
                                          + per_channel_attributes(source_card, "Vertical", ROW_HEIGHT - SIZES[SLIDER][1]))


def point_list_element(name, source):
    """The panel of a module or card that keeps no values: its points by their labels, down the panel."""
    top = MARGIN + 30
    element = catalogue.Element("EXPANABLE_PANEL", [])
    element.children.append(point_label_element(MARGIN, top, source))
    element.attributes = [("DEF_ID", "130021"), ("NAME", name), ("WIDTH", str(MARGIN + COLUMN_WIDTH)),
                          ("HEIGHT", str(top + ROW_HEIGHT))]
    return element


def card_parameter(path, number, reference, modules):
    name, _, identifier = reference.partition(".")

    if name not in modules:
        catalogue.fail(path, number, "no module %s in the module tables" % name)

    for parameter in parameters_of(modules[name], name, None):
        if parameter.values.get("ID") == identifier:
            if not parameter.per_channel():
                catalogue.fail(path, number, "%s is not kept per point" % reference)

            return parameter

    catalogue.fail(path, number, "module %s has no parameter %s with a control" % (name, identifier))


def card_layout(path, number, cells, modules, drawn):
    card, references = cells

    if card not in modules:
        catalogue.fail(path, number, "no card module %s in the module tables" % card)

    if card in drawn:
        catalogue.fail(path, number, "%s has a module panel already, or is still to be drawn" % card)

    source = dict(modules[card].attributes).get("IS_SIGNAL_SOURCE") == "TRUE"
    parameters = [card_parameter(path, number, r.strip(), modules) for r in references.split(";") if r.strip()]
    top = MARGIN + 30
    element = catalogue.Element("EXPANABLE_PANEL", [])
    element.children.append(point_label_element(MARGIN, top, source))

    for i, parameter in enumerate(parameters):
        x = MARGIN + (i + 1) * COLUMN_WIDTH
        element.children.append(label_element(parameter, x, MARGIN, COLUMN_WIDTH - GAP))
        element.children.append(control_element(parameter, x, top, "Vertical", source, ROW_HEIGHT))

    width, height = MARGIN + (len(parameters) + 1) * COLUMN_WIDTH, top + ROW_HEIGHT
    element.attributes = [("DEF_ID", "130021"), ("NAME", card), ("WIDTH", str(width)), ("HEIGHT", str(height))]
    check_bindings(path, number, element, modules)
    return element


def read_card_list(path, documents, drawn):
    """The layouts of the card panel list as Layout objects; any slip fails."""
    modules = catalogue.module_definitions(documents)
    return read_layouts(path, CARD_COLUMNS, "card panel list", "card",
                        lambda number, cells: card_layout(path, number, cells, modules, drawn))


def panel_files(tables, documents, undrawn, generator):
    """The panel layouts as (path below the output folder, bytes); generator is
    the catalogue script, whose table reader and layout writer they share."""
    global catalogue
    catalogue = generator
    path = os.path.join(tables, PANEL_LIST)
    cards = os.path.join(tables, CARD_LIST)
    layouts = read_panel_list(path, documents, undrawn) if os.path.exists(path) else []

    if os.path.exists(cards):
        layouts += read_card_list(cards, documents, set(layout.name[len(PANEL_PREFIX):] for layout in layouts) | undrawn)

    return [(os.path.join(catalogue.LAYOUTS, layout.name + ".xml"), catalogue.layout_text(layout).encode("ascii"))
            for layout in layouts]
