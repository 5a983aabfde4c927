"""Where a module keeps the values of its parameters, and the check that every
control a layout binds to a module addresses one of them.

A module keeps a parameter's values by the parameter's DUPLICATE_POLICY:

    MODULE         once, at channel 255, aux 0
    CHANNEL        per channel (0, 1, ...), aux 0
    AUX            per aux index (band, or output where the module has outputs), at channel 255
    AUX_CHNL0      per aux index, at channel 0 (PER_AUX_CHNL0 in the control-logic documents)
    CHANNEL_AUX    per channel and aux index

and not at all under any other policy, nor with NON_CURRENT_VALUE_PARAM.
The target path of a value starts with the prefix of its kind: a control-logic
block's parameters DRV_PROC_T 1, a DSP module's byte blocks 2, every other
DSP parameter 0.

A control binds a value either in the long form on its own element
(MOD_DEF_NAME, MOD_TYPE, CHNL_ID, AUX_ID, PARAM_ID) or in the short form on a
DSP_CONTROL child (MN, MT, C, A, P), with DRV_PROC_T beside either. Numbers
read as the application reads them: their leading digits, 0 without any,
kept to 8 bits.
"""

import re

MODULE_CHANNEL = 255

# Per policy: the channel and aux index of a parameter's first value (the one
# a panel that shows one value binds), and whether a module holds a value there.
POLICIES = {
    "MODULE": ((MODULE_CHANNEL, 0), lambda channel, aux: channel == MODULE_CHANNEL and aux == 0),
    "CHANNEL": ((0, 0), lambda channel, aux: channel != MODULE_CHANNEL and aux == 0),
    "AUX": ((MODULE_CHANNEL, 0), lambda channel, aux: channel == MODULE_CHANNEL),
    "AUX_CHNL0": ((0, 0), lambda channel, aux: channel == 0),
    "PER_AUX_CHNL0": ((0, 0), lambda channel, aux: channel == 0),
    "CHANNEL_AUX": ((0, 0), lambda channel, aux: channel != MODULE_CHANNEL),
}

PARAMETER_TAGS = ("DSP_PARAMETER", "CTL_PARAMETER")
BYTE_BLOCK = "4"
LONG_FORM = ("MOD_DEF_NAME", "MOD_TYPE", "CHNL_ID", "AUX_ID", "PARAM_ID")
SHORT_FORM = ("MN", "MT", "C", "A", "P")
SHORT_FORM_ELEMENT = "DSP_CONTROL"
PROCESSING_KIND = "DRV_PROC_T"


def first_address(values):
    """The channel and aux index of the first value its DUPLICATE_POLICY gives
    a parameter (its attributes); None under a policy that gives it none."""
    policy = POLICIES.get(values.get("DUPLICATE_POLICY"))
    return policy[0] if policy is not None else None


def processing_kind(tag, values):
    """The target path prefix of a parameter's values (DRV_PROC_T)."""
    if tag == "CTL_PARAMETER":
        return 1

    return 2 if values.get("VT") == BYTE_BLOCK else 0


def number(text):
    match = re.match(r"\s*[+-]?\d+", text or "")
    return (int(match.group(0)) if match else 0) & 0xFF


def parameter_of(definition, identifier):
    for child in definition.children:
        if child.tag in PARAMETER_TAGS and number(dict(child.attributes).get("ID")) == identifier:
            return child

    return None


def binding_problem(attributes, names, modules):
    """Why the binding in these attributes (names in the order module, MT,
    C, A, P) addresses no value of its module; None when it addresses one."""
    module_name = attributes.get(names[0], "")
    mt, channel, aux, identifier = (number(attributes.get(name)) for name in names[1:])
    kind = number(attributes.get(PROCESSING_KIND))
    text = "%s MT %d C %d A %d P %d" % (module_name, mt, channel, aux, identifier)

    if module_name not in modules:
        return "%s: no module %s in the module tables" % (text, module_name)

    parameter = parameter_of(modules[module_name], identifier)

    if parameter is None:
        return "%s: the module has no parameter %d" % (text, identifier)

    values = dict(parameter.attributes)
    policy = values.get("DUPLICATE_POLICY", "NONE")

    if number(values.get("MODTYPE")) != mt:
        return "%s: parameter %d has MODTYPE %s" % (text, identifier, values.get("MODTYPE", "0"))

    if values.get("NON_CURRENT_VALUE_PARAM") == "TRUE":
        return "%s: the module holds no value of it (NON_CURRENT_VALUE_PARAM)" % text

    if policy not in POLICIES or not POLICIES[policy][1](channel, aux):
        return "%s: the module holds no value there (DUPLICATE_POLICY %s)" % (text, policy)

    if processing_kind(parameter.tag, values) != kind:
        return "%s: DRV_PROC_T %d where the parameter's values take %d" % (text, kind, processing_kind(parameter.tag, values))

    return None


def unheld_binding(element, modules):
    """The first element of the tree (element and its children, depth first)
    that binds a value its module does not hold, with the reason; None when
    every binding addresses a held value. modules: definition elements by NAME."""
    attributes = dict(element.attributes)
    problem = None

    if attributes.get(LONG_FORM[0]):
        problem = binding_problem(attributes, LONG_FORM, modules)
    elif element.tag == SHORT_FORM_ELEMENT:
        problem = binding_problem(attributes, SHORT_FORM, modules)

    if problem is not None:
        return element, problem

    for child in element.children:
        found = unheld_binding(child, modules)

        if found is not None:
            return found

    return None
