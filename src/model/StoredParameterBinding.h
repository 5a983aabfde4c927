#pragma once

#include "model/XDSPParamAddress.h"

class XDSPModuleDefinition;
class XDSPTavrinParameterID;

/**
    Where a binding read back from a file reaches the value its module holds.

    A module keeps a parameter its definition repeats once per module (MODULE)
    or once per aux index (AUX) at channel 255, and a control-logic block's
    parameters under the control-logic prefix of the target path. The module
    panels drawn before they followed the definitions bound such parameters at
    channel 0 and, for blocks, by the DSP prefix; controls copied from those
    panels into pages, names published from them to third-party controllers
    and control-logic IO modules made from them keep the bindings in projects
    saved since, addressing values no device holds. Read back, each of them is
    moved to the value its module holds. Every other binding stays as stored:
    what a module holds at the stored address is left alone.

    Plain functions; message thread (they read the definition libraries).
*/
namespace StoredParameterBinding
{
    /** The stored address, with channel 255 in place of 0 for a MODULE or
        AUX parameter of the module (the parameter number and MODTYPE its
        definition gives). */
    XDSPParamAddress heldAddress (const XDSPModuleDefinition& module, const XDSPParamAddress& stored);

    /** Moves an identifier read from a file to the value its module holds:
        the address as heldAddress gives it and, for a control-logic block's
        parameter stored with the DSP prefix, the control-logic prefix. An
        identifier of a module the definition libraries do not hold is left as
        it is. The caller rebuilds the identifier's keys. */
    void moveToHeldValue (XDSPTavrinParameterID& identifier);
}
