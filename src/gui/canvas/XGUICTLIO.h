#pragma once

#include "gui/canvas/SchematicPinLook.h"

/** A pin of a control-logic block; it draws and connects as the plain pin. */
class XGUICTLIO : public XGUIIO
{
public:
    using XGUIIO::XGUIIO;
};

/** The pins of control-logic blocks: logic, numeric and byte-stream outlines. */
class XGUICTLLogicIO final : public SchematicLocalPin<XGUICTLIO>       { public: explicit XGUICTLLogicIO (XComponent*); };
class XGUICTLNumericIO final : public SchematicLocalPin<XGUICTLIO>     { public: explicit XGUICTLNumericIO (XComponent*); };
class XGUICTLByteStreamIO final : public SchematicLocalPin<XGUICTLIO>  { public: explicit XGUICTLByteStreamIO (XComponent*); };
