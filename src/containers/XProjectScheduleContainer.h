#pragma once

#include "containers/XNamedContainer.h"

class XProjectScheduleComponent;

/**
    The project schedule: the timed preset recalls of an installation
    (XProjectScheduleComponent entries). The site manager keeps one of its
    own as well.

    A named container without undo, saved as "SCHEDULER" with
    "SCHEDULE_OBJECT" children. For the devices it writes
    "systemScheduler.conf" into the application data folder, one line per
    entry, and hands back the file's MD5 text.

    Owned by the project (or its device). Message thread only. Failures are
    logged (XlogError) and answered with false.
*/
class XProjectScheduleContainer : public XNamedContainer
{
public:
    static constexpr int schedulerEditorTypeID = 220015;
    static constexpr int editorKind = 3;

    /** The result code of a compile whose entry line could not be written. */
    static constexpr int lineWriteFailedCode = 2;

    XProjectScheduleContainer();
    ~XProjectScheduleContainer() override;

    bool XsaveXML (juce::OutputStream& stream, bool flag1, bool flag2, bool flag3) const override;

    /** The scheduler editor (220015) for this schedule; the kind is 3 whatever
        happens. False when the factory makes none. */
    bool XcreateObjectEditor (juce::Component* parentComponent, int& editorPanelKind,
                              juce::OwnedArray<XBaseObject>& editors) override;

    //==============================================================================
    /** Writes "systemScheduler.conf" in the application data folder through a
        temporary file, as a file of that folder (no link there is followed:
        DataHolderFiles::saveDataFolderFile): the declaration,
        "<TAVRIN>\n<SCHEDULE_LIST>\n", every entry's line in child order,
        "</SCHEDULE_LIST>\n</TAVRIN>". The MD5 text is emptied first and set
        to the file's when it was written. False, logged, when the file cannot
        be written; when an entry's line fails the result code becomes 2 and
        "\nError generating config file!" is appended to the message. The
        previous file then stays. */
    bool XcompileScheduler (juce::String& md5Text, int& resultCode, juce::String& message);

    /** Inserts every entry, in child order, at its sorted place in the list:
        by name, or by start time. An entry equal to the one at the search's
        lower bound goes directly after it (findListInsertionIndex). */
    void XcollectScheduleComponents (juce::Array<XProjectScheduleComponent*>& list, bool sortByName) const;

    /** Renames a child entry for the schedule table. False with message row
        273 when it is no child, 274 for an empty name, 279 when another entry
        has the name; true at once for its own name. Nothing is logged. */
    bool XrenameScheduleComponent (XProjectScheduleComponent* entry, const juce::String& newName,
                                   juce::String& errorText);

    /** Removes a child entry; false with message row 278 when it is no child. */
    bool XremoveScheduleComponent (XProjectScheduleComponent* entry, juce::String& errorText);

    /** The configuration file in the application data folder; a file of no
        path when that folder is not set. */
    static juce::File getConfigFile();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XProjectScheduleContainer)
};
