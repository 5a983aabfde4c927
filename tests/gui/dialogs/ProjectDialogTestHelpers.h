#pragma once

#include "containers/XProjectContainer.h"
#include "containers/XProjectPreset.h"
#include "containers/XProjectPresetContainer.h"
#include "gui/dialogs/XConsoleDocumentDataDialog.h"
#include "gui/dialogs/XConsoleNewPresetDialog.h"
#include "gui/dialogs/XConsolePresetDetailDialog.h"
#include "gui/dialogs/XConsolePresetManagerDialog.h"
#include "gui/dialogs/XConsoleProjectPasswordDialog.h"
#include "text/XTextTables.h"

#include "XComponentTestObjects.h"
#include "XFakeDSPProjectDevice.h"
#include "XFakeMessageBoxPresenter.h"
#include "XScopedClassRegistration.h"
#include "XScopedTextTables.h"

#include <gtest/gtest.h>

/**
    The fixture of the project dialog tests: the GUI library, the English
    text tables, a message-box double and a project made by the factory,
    whose DSP devices are XFakeDSPProjectDevice doubles. When it goes it
    closes every dialog window still open and deletes the dialogs.
*/
struct ProjectDialogFixture
{
    static constexpr int projectTypeID = 130001;
    static constexpr int dspDeviceTypeID = 700700;

    ProjectDialogFixture()
    {
        if (project != nullptr)
            project->XsetModifiedState (false);
    }

    ~ProjectDialogFixture()
    {
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pump();
        XConsolePresetManagerDialog::XdeleteInstance();
        XConsolePresetDetailDialog::XdeleteInstance();
        XConsoleNewPresetDialog::XdeleteInstance();
        XConsoleProjectPasswordDialog::XdeleteInstance();
        XConsoleDocumentDataDialog::XdeleteInstance();
        project.reset();
    }

    XProjectPresetContainer& presets() const     { return *project->XgetPresetContainer(); }

    /** Adds presets with the numbers, named "P<n>" unless names are given. */
    void addPresets (std::initializer_list<int> numbers)
    {
        for (auto n : numbers)
            EXPECT_TRUE (presets().XaddProjectPresetData ((juce::uint16) n, "P" + juce::String (n), false)) << n;
    }

    void addAllPresets()
    {
        for (int n = 0; n < XProjectPresetContainer::numPresets; ++n)
            presets().XaddProjectPresetData ((juce::uint16) n, "P" + juce::String (n), false);
    }

    /** A DSP device double made by the factory, added to the project. */
    XFakeDSPProjectDevice* addDSPDevice (const juce::String& name)
    {
        auto device = createObjectAs<XFakeDSPProjectDevice> (dspDeviceTypeID, project.get());

        if (device == nullptr)
            return nullptr;

        device->XsetName (name);
        auto* added = device.get();
        project->XaddChild (std::move (device));
        return added;
    }

    /** The messages of the boxes shown so far. */
    juce::StringArray shownMessages() const
    {
        juce::StringArray messages;

        for (const auto& box : boxes.shown)
            messages.add (box.message);

        return messages;
    }

    /** Lets posted messages (button clicks, editor notices, dialog results) arrive. */
    static void pump (int milliseconds = 30)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    XScopedTextTables texts;
    XFakeMessageBoxPresenter boxes;
    XScopedClassRegistration dspDevices { "XDravikDSPDevice", makePlainCreator<XFakeDSPProjectDevice>() };
    std::unique_ptr<XProjectContainer> project = createObjectAs<XProjectContainer> (projectTypeID);
};

/** A message of the message table in English. */
inline juce::String messageText (int row)
{
    return XUtility::XgetMessageText (row);
}

/** The dialog window a launched dialog sits in, or null. */
inline juce::DialogWindow* windowOf (juce::Component& dialog)
{
    return dialog.findParentComponentOfClass<juce::DialogWindow>();
}
