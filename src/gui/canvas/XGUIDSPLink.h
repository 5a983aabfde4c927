#pragma once

#include "gui/canvas/SchematicCable.h"

/** A cable of a DSP schematic; it keeps the plain cable's colours. */
class XGUIDSPLink : public XGUILink
{
public:
    using XGUILink::XGUILink;
};

/** The cables between local pins of DSP modules (see SchematicCable). */
class XGUIDSPLocalAudioLink final : public SchematicCable<XGUIDSPLink>    { public: using SchematicCable::SchematicCable; };
class XGUIDSPLocalLogicLink final : public SchematicCable<XGUIDSPLink>    { public: using SchematicCable::SchematicCable; };
class XGUIDSPLocalControlLink final : public SchematicCable<XGUIDSPLink>  { public: using SchematicCable::SchematicCable; };
