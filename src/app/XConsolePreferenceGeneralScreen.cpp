/*
 * Fills the general preference controls and carries each choice to and from the settings record,
 * the only place the values are kept. The constructor builds the lists and registers the
 * listeners; XshowSettings then copies the record into the controls silently, and a user's choice
 * travels back through comboBoxChanged or buttonClicked. Region and language use item ids one
 * above their stored value, while the two choice boxes carry the stored values themselves. paint
 * and resized both measure from generalTop and networkTop, so a frame and its controls move
 * together.
 */
#include "app/XConsolePreferenceGeneralScreen.h"

#include "app/PreferenceScreenLook.h"
#include "foundation/XEditions.h"
#include "foundation/XSystemSettings.h"
#include "foundation/XTextLookup.h"
#include "foundation/XVersionAndClock.h"
#include "gui/widgets/XBaseDialog.h"

namespace
{
    // These two rows are read with XgetMessageText, while the Row values go through text, so a
    // number from one group must not be used with the other lookup.
    constexpr int skipDanteNoteRow = 409;
    constexpr int restartNoteRow = 25;

    using PreferenceScreenLook::text;

    enum Row
    {
        languageRow = 209,
        generalRow = 214,
        networkRow = 215,
        networkConditionRow = 265,
        excellentRow = 266,
        acceptableRow = 267,
        poorRow = 268,
        disableRow = 269,
        oneMinuteRow = 270,
        twoMinutesRow = 271,
        fiveMinutesRow = 272,
        regionRow = 380,
        versionRow = 381,
        dataFolderRow = 382,
        thirtySecondsRow = 479,
        tenSecondsRow = 507,
        fiveSecondsRow = 508,
        startupRow = 514,
        synchronisationRow = 534,
        skipDanteRow = 850
    };

    // The number beside each text is what comboBoxChanged stores in offlineTolerance: choosing the
    // acceptableRow entry stores 6. Changing a number here leaves records that hold the old one
    // without a matching choice.
    std::vector<PreferenceChoiceBox::Choice> networkConditions()
    {
        return { { text (excellentRow), 3 }, { text (acceptableRow), 6 }, { text (poorRow), 12 } };
    }

    // The values are seconds, as the one-minute entry carries 60 and the five-minute entry 300; 0
    // belongs to the "disable" entry. They end up in thirdPartyPeriodicRead.
    std::vector<PreferenceChoiceBox::Choice> synchronisationPeriods()
    {
        return { { text (disableRow), 0 }, { text (fiveSecondsRow), 5 }, { text (tenSecondsRow), 10 },
                 { text (thirtySecondsRow), 30 }, { text (oneMinuteRow), 60 }, { text (twoMinutesRow), 120 },
                 { text (fiveMinutesRow), 300 } };
    }

    // Items keep the ids they come with. Those ids must be the stored value plus one, because
    // XshowSettings selects by value + 1 and comboBoxChanged stores id - 1.
    void addItems (juce::ComboBox& box, const std::vector<XUtility::XChoiceItem>& items)
    {
        for (const auto& item : items)
            box.addItem (item.name, item.itemId);

        box.setColour (juce::ComboBox::backgroundColourId, XBaseDialog::editorBackground);
    }
}

XConsolePreferenceGeneralScreen::XConsolePreferenceGeneralScreen()
    : networkBox (networkConditions()), synchronisationBox (synchronisationPeriods())
{
    using namespace PreferenceScreenLook;
    const auto& messages = XTextLookup::XgetInstance();

    setUpLabel (regionLabel, text (regionRow));
    setUpLabel (languageLabel, text (languageRow));
    setUpLabel (versionCaption, text (versionRow));
    setUpLabel (dataFolderCaption, text (dataFolderRow));
    setUpLabel (skipDanteLabel, text (skipDanteRow));
    setUpLabel (startupLabel, text (startupRow));
    setUpLabel (networkLabel, text (networkConditionRow));
    setUpLabel (synchronisationLabel, text (synchronisationRow));
    setUpLabel (versionLabel, {}, juce::Justification::centredLeft);
    setUpLabel (dataFolderLabel, {}, juce::Justification::centredLeft);
    setUpLabel (skipDanteNote, messages.XgetMessageText (skipDanteNoteRow), juce::Justification::centredLeft, noteColour);
    setUpLabel (restartNote, messages.XgetMessageText (restartNoteRow), juce::Justification::centred, noteColour);

    // The edition narrows both lists, which is why a stored region or language can be absent from
    // them.
    const auto edition = XUtility::XgetCurrentEdition();
    addItems (regionBox, XUtility::XgetOfferedRegionItems (edition, 0));
    addItems (languageBox, XUtility::XgetOfferedLanguageItems (edition));

    for (auto* label : { &regionLabel, &languageLabel, &versionCaption, &dataFolderCaption, &skipDanteLabel,
                         &startupLabel, &networkLabel, &synchronisationLabel, &versionLabel, &dataFolderLabel,
                         &skipDanteNote, &restartNote })
        addAndMakeVisible (label);

    // The casts give the braced list a single element type; without them the two
    // PreferenceChoiceBox pointers would not fit beside the plain combo boxes.
    for (auto* box : { &regionBox, &languageBox, static_cast<juce::ComboBox*> (&networkBox),
                       static_cast<juce::ComboBox*> (&synchronisationBox) })
    {
        box->addListener (this);
        addAndMakeVisible (box);
    }

    for (auto* toggle : { &skipDanteToggle, &startupToggle })
    {
        toggle->addListener (this);
        addAndMakeVisible (toggle);
    }

    // The loop above made every label visible, so the note has to be hidden after it.
    // XshowSettings shows it again when skipDante is set.
    skipDanteNote.setVisible (false);
    // Setting the size triggers resized, so it comes after the children are set up. The height is
    // 250 + 130 = 380, which leaves 50 below the 80-high network group.
    setSize (430, networkTop + 130);
}

XConsolePreferenceGeneralScreen::~XConsolePreferenceGeneralScreen()
{
    for (auto* box : { &regionBox, &languageBox, static_cast<juce::ComboBox*> (&networkBox),
                       static_cast<juce::ComboBox*> (&synchronisationBox) })
        box->removeListener (this);

    skipDanteToggle.removeListener (this);
    startupToggle.removeListener (this);
}

void XConsolePreferenceGeneralScreen::XshowSettings()
{
    const auto& settings = XSystemSettings::XgetSystemSettings();

    // A combo box uses id 0 for "nothing selected", so the zero-based region is shifted by one:
    // region 0 selects id 1. Notifications stay off here and below, otherwise showing the record
    // could mark it changed.
    regionBox.setSelectedId (settings.region + 1, juce::dontSendNotification);
    languageBox.setSelectedId (settings.language + 1, juce::dontSendNotification);
    versionLabel.setText (XUtility::versionForDisplay (settings.versionText), juce::dontSendNotification);
    dataFolderLabel.setText (settings.applicationDataFolder, juce::dontSendNotification);
    skipDanteToggle.setToggleState (settings.skipDante, juce::dontSendNotification);
    // The silent toggle update above does not reach buttonClicked, so the note has to follow the
    // setting here as well.
    skipDanteNote.setVisible (settings.skipDante);
    startupToggle.setToggleState (settings.displayStartup, juce::dontSendNotification);
    networkBox.selectFirstValueFrom (settings.offlineTolerance, juce::dontSendNotification);
    synchronisationBox.selectFirstValueFrom (settings.thirdPartyPeriodicRead, juce::dontSendNotification);

    // The width is kept, but the position returns to the origin and the height to the full
    // content.
    setBounds (0, 0, getWidth(), networkTop + 130);
}

void XConsolePreferenceGeneralScreen::comboBoxChanged (juce::ComboBox* box)
{
    auto& settings = XSystemSettings::XgetSystemSettings();

    // Marks the record changed only when the value differs, so choosing the present entry again
    // causes no save by itself. The flag is never cleared here, since another control may have set
    // it.
    const auto store = [&settings] (int& field, int value)
    {
        if (field != value)
        {
            field = value;
            settings.changed = true;
        }
    };

    // Nothing chosen (a stored value the list does not offer) stores nothing.
    if (box == &regionBox && regionBox.getSelectedId() > 0)
        store (settings.region, regionBox.getSelectedId() - 1);
    else if (box == &languageBox && languageBox.getSelectedId() > 0)
        store (settings.language, languageBox.getSelectedId() - 1);
    else if (box == &networkBox && networkBox.getSelectedValue())
        store (settings.offlineTolerance, *networkBox.getSelectedValue());
    else if (box == &synchronisationBox && synchronisationBox.getSelectedValue())
        store (settings.thirdPartyPeriodicRead, *synchronisationBox.getSelectedValue());
}

void XConsolePreferenceGeneralScreen::buttonClicked (juce::Button* button)
{
    auto& settings = XSystemSettings::XgetSystemSettings();

    // A toggle button has already flipped when its listener is called, so getToggleState gives the
    // new state. A click always changes the value, hence no comparison before marking the record
    // changed.
    if (button == &skipDanteToggle)
    {
        settings.skipDante = skipDanteToggle.getToggleState();
        skipDanteNote.setVisible (settings.skipDante);
        settings.changed = true;
    }
    else if (button == &startupToggle)
    {
        settings.displayStartup = startupToggle.getToggleState();
        settings.changed = true;
    }
}

void XConsolePreferenceGeneralScreen::paint (juce::Graphics& g)
{
    g.fillAll (XBaseDialog::backgroundColour);
    // The general group covers 10 to 240, leaving a gap of 10 before the network group at 250.
    // Rows added in resized must stay inside these heights.
    XBaseDialog::XpaintGroupBox (g, getWidth(), generalTop, 230, text (generalRow));
    XBaseDialog::XpaintGroupBox (g, getWidth(), networkTop, 80, text (networkRow));
}

void XConsolePreferenceGeneralScreen::resized()
{
    const auto width = getWidth();
    const auto y1 = generalTop;
    const auto y2 = networkTop;
    // Controls start at x 190 and leave 70 free on the right, 260 in total; at the usual width of
    // 430 they are 170 wide.
    const auto controlWidth = width - 260;

    const auto placeLabel = [] (juce::Label& label, int y) { label.setBounds (70, y, 120, 20); };
    placeLabel (regionLabel, y1 + 20);
    placeLabel (languageLabel, y1 + 45);
    placeLabel (versionCaption, y1 + 70);
    placeLabel (dataFolderCaption, y1 + 95);
    placeLabel (skipDanteLabel, y1 + 120);
    placeLabel (startupLabel, y1 + 145);
    placeLabel (networkLabel, y2 + 20);
    placeLabel (synchronisationLabel, y2 + 45);

    restartNote.setBounds (70, y1 + 170, width - 140, 20);

    regionBox.setBounds (190, y1 + 20, controlWidth, 20);
    languageBox.setBounds (190, y1 + 45, controlWidth, 20);
    versionLabel.setBounds (190, y1 + 70, controlWidth, 20);
    dataFolderLabel.setBounds (190, y1 + 95, controlWidth, 20);
    networkBox.setBounds (190, y2 + 20, controlWidth, 20);
    synchronisationBox.setBounds (190, y2 + 45, controlWidth, 20);

    skipDanteToggle.setBounds (190, y1 + 120, 30, 20);
    // The note starts right of the toggle at 230 and ends at the same right edge as the boxes: 230
    // + (430 - 300) = 360.
    skipDanteNote.setBounds (230, y1 + 120, width - 300, 20);
    startupToggle.setBounds (190, y1 + 145, 30, 20);
}
