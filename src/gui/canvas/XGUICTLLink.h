#pragma once

#include "gui/canvas/SchematicCable.h"

/** A cable of a control-logic schematic; it keeps the plain cable's colours. */
class XGUICTLLink : public XGUILink
{
public:
    using XGUILink::XGUILink;
};

/** The cables between control-logic blocks (see SchematicCable). */
class XGUICTLLogicLink final : public SchematicCable<XGUICTLLink>       { public: using SchematicCable::SchematicCable; };
class XGUICTLNumericLink final : public SchematicCable<XGUICTLLink>     { public: using SchematicCable::SchematicCable; };
class XGUICTLByteStreamLink final : public SchematicCable<XGUICTLLink>  { public: using SchematicCable::SchematicCable; };
