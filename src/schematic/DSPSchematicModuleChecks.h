#pragma once

#include <juce_core/juce_core.h>

class XBaseObject;
class XDSPIOModuleComponent;

/**
    The checks and settings a DSP schematic makes over the DSP modules among
    its children: the count limit of a module type, modules that exclude one
    another, whether each module runs on the device's processor and sampling
    rate (marking it and saying why not), the DSP type of every module, the
    active physical IO of the IO modules and the schematic's audio input
    module. The schematic container passes its children, in child order, and
    its own figures in.

    Free functions, message thread only. None of them adds or removes a
    child; a failed check is a false result and, for the definitions, lines
    appended to the caller's text.
*/
namespace DSPSchematicModuleChecks
{
    /** The schematic's children, in child order. */
    using Children = juce::Array<XBaseObject*>;

    /** True when at least `limit` DSP modules of exactly this type are
        children; a limit of 0 is always reached. */
    bool isModuleLimitReached (const Children& children, int typeID, juce::uint32 limit);

    /** At the first DSP module, in child order, whose definition identifier
        is in the list: its definition's name into `name` and false. True,
        with the name untouched, when there is none. */
    bool findConflictingModule (const Children& children, const juce::Array<int>& definitionIDs,
                                juce::String& name);

    /** Marks every DSP module supported, then clears the mark of each whose
        definition refuses the processor (one line) or, failing that, the
        sampling-rate class (one line), appending the lines in child order.
        True when every module passed. */
    bool validateModuleDefinitions (const Children& children, const juce::String& processorName,
                                    int samplingRateClass, juce::String& messageText);

    /** Gives every DSP module child the DSP type. */
    void setModulesDSPType (const Children& children, int dspType);

    /** Every IO module of the IO kind code that has a module definition: a
        source takes the input count as its active outputs, any other the
        output count as its active inputs. */
    void setActivePhysicalIOCounts (const Children& children, int ioKind, int inputCount, int outputCount);

    /** The first IO module child of type 3 (the audio input module), or null. */
    XDSPIOModuleComponent* findAudioInputModule (const Children& children);

    /** Passes a new sampling-rate class to the device's card slots: only for
        a rack-family schematic (DSP type 1) whose parent is a card
        connectivity component. */
    void updateDeviceCardSlots (XBaseObject* schematicParent, int dspType, int samplingRateClass);
}
