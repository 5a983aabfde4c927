#pragma once

#include "gui/editors/ListTableEditor.h"
#include "gui/editors/XSM3rdPartyControlTable.h"

class XComponent;

/**
    The editor of the site manager's 3rd party control elements
    (XProjectThirdPartyControlContainer): the elements' table in place of a
    canvas. Control elements dragged out of a device's control panel (drag
    kind 7) become entries: a control bound to a parameter of one of the
    maker's own DSP devices is listed under a name made of its module,
    parameter and input channel, unless it cannot be published or the
    container refuses it; what was not added is told in one warning after
    the drop.

    Shown on its tab of the site manager's editor panel; the container is
    not owned. Message thread only.
*/
class XSM3rdPartyControlEditor : public ListTableEditor
{
public:
    /** Shows the table when the container is a 3rd party control list with
        a project above it. */
    explicit XSM3rdPartyControlEditor (XBaseContainer* containerToEdit);
    ~XSM3rdPartyControlEditor() override;

    XSM3rdPartyControlTable& getTable() noexcept         { return table; }

    /** Lists the dragged controls that can be published (see the class comment). */
    void itemDropped (const SourceDetails& details) override;

private:
    bool isListContainer() const override;
    void refreshTable() override                        { table.XrefreshControlList(); }

    /** Adds an entry for the control, or adds the reason it was not to the report. */
    void addEntryFor (XComponent& model, juce::String& report);

    XSM3rdPartyControlTable& table;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XSM3rdPartyControlEditor)
};
