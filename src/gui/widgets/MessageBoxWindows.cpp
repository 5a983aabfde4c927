#include "gui/widgets/MessageBoxWindows.h"

#include "foundation/XTextLookup.h"
#include "gui/widgets/TextFitting.h"

#include <functional>

namespace
{
    using Icon = XMessageBoxPresenter::Icon;
    using Buttons = XMessageBoxPresenter::Buttons;

    enum GuiRow
    {
        okRow = 79,
        cancelRow = 80,
        yesRow = 81,
        noRow = 82,
        informationTitleRow = 83,
        questionTitleRow = 85,
        warningTitleRow = 341
    };

    constexpr juce::juce_wchar passwordBullet = 0x2022, noBreakSpace = 0x00A0;

    // The framework's box: at most this share of its screen's width, its text
    // between two gaps on either side, beside an icon column.
    constexpr float screenShare = 0.7f;
    constexpr int edgeGaps = 40, iconColumnWidth = 80;

    const juce::String& guiText (int row)
    {
        return XTextLookup::XgetInstance().XgetGUIText (row);
    }

    /** The message in lines that fit the column the text is drawn in, beside the
        icon, in the widest box the screen allows. The words of a line are joined
        by no-break spaces: the framework balances the lengths of the last lines
        and would break the lines again, narrower and ragged. */
    juce::String brokenForTheBox (const juce::String& message, juce::Rectangle<int> screen)
    {
        const auto font = juce::LookAndFeel::getDefaultLookAndFeel().getAlertWindowMessageFont();
        const auto column = (int) ((float) screen.getWidth() * screenShare) - edgeGaps - iconColumnWidth - 4;

        // As wide as the framework would lay a text of this length out, where the column allows.
        const auto usualWidth = 300 + 2 * (int) std::sqrt (font.getHeight() * (float) font.getStringWidth (message));
        auto lines = TextFitting::breakIntoLines (message, font, (float) juce::jmin (column, usualWidth));

        for (auto& line : lines)
            line = line.replaceCharacter (' ', noBreakSpace);

        return lines.joinIntoString ("\n");
    }

    /** A box laid out as the framework lays it out on the screen: the buttons and
        editors added to it while it stands in a component of the screen's size. */
    std::unique_ptr<juce::AlertWindow> createWindow (Icon icon, const juce::String& title, const juce::String& message,
                                                     juce::Rectangle<int> screen,
                                                     const std::function<void (juce::AlertWindow&)>& addControls)
    {
        const auto iconType = icon == Icon::information ? juce::MessageBoxIconType::InfoIcon
                            : icon == Icon::question    ? juce::MessageBoxIconType::QuestionIcon
                                                        : juce::MessageBoxIconType::WarningIcon;

        juce::Component screenStandIn;
        screenStandIn.setSize (screen.getWidth(), screen.getHeight());
        auto window = std::make_unique<juce::AlertWindow> (title, brokenForTheBox (message, screen), iconType, nullptr);

        // Made as a window of its own; the stand-in takes it off the desktop while the
        // controls are laid out, and it goes back there, or it would never show.
        const bool wasOnDesktop = window->isOnDesktop();
        screenStandIn.addChildComponent (*window);
        addControls (*window);
        screenStandIn.removeChildComponent (window.get());
        window->setTopLeftPosition (window->getPosition() + screen.getPosition());

        if (wasOnDesktop)
            window->addToDesktop();

        return window;
    }

    int titleRowFor (Icon icon)
    {
        switch (icon)
        {
            case Icon::information: return informationTitleRow;
            case Icon::question:    return questionTitleRow;
            case Icon::warning:     break;
        }

        return warningTitleRow;
    }

    /** First button: result 1 and Return; second: result 0 and Escape. */
    void addTwoButtons (juce::AlertWindow& window, int firstRow, int secondRow)
    {
        window.addButton (guiText (firstRow), 1, juce::KeyPress (juce::KeyPress::returnKey));
        window.addButton (guiText (secondRow), 0, juce::KeyPress (juce::KeyPress::escapeKey));
    }
}

juce::Rectangle<int> MessageBoxWindows::getMainScreenArea()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;

    return {};
}

std::unique_ptr<juce::AlertWindow> MessageBoxWindows::createMessageBox (Icon icon, Buttons buttons, const juce::String& message,
                                                                        juce::Rectangle<int> screen)
{
    return createWindow (icon, guiText (titleRowFor (icon)), message, screen, [buttons] (juce::AlertWindow& window)
    {
        switch (buttons)
        {
            case Buttons::ok:
                window.addButton (guiText (okRow), 1, juce::KeyPress (juce::KeyPress::returnKey),
                                  juce::KeyPress (juce::KeyPress::escapeKey));
                break;
            case Buttons::okCancel:
                addTwoButtons (window, okRow, cancelRow);
                break;
            case Buttons::yesNo:
                addTwoButtons (window, yesRow, noRow);
                break;
        }
    });
}

std::unique_ptr<juce::AlertWindow> MessageBoxWindows::createYesNoCancelBox (const juce::String& message, juce::Rectangle<int> screen)
{
    return createWindow (Icon::question, guiText (questionTitleRow), message, screen, [] (juce::AlertWindow& window)
    {
        window.addButton (guiText (yesRow), XMessageBoxPresenter::yesAnswer);
        window.addButton (guiText (noRow), XMessageBoxPresenter::noAnswer);
        window.addButton (guiText (cancelRow), XMessageBoxPresenter::cancelAnswer, juce::KeyPress (juce::KeyPress::escapeKey));
    });
}

std::unique_ptr<juce::AlertWindow> MessageBoxWindows::createTextInputBox (const juce::String& title, const juce::String& message,
                                                                          const juce::String& text, bool isPassword,
                                                                          juce::Rectangle<int> screen)
{
    return createWindow (Icon::question, title, message, screen, [&text, isPassword] (juce::AlertWindow& window)
    {
        window.addTextEditor (userInputName, text, {}, isPassword);

        if (isPassword)
            if (auto* editor = window.getTextEditor (userInputName); editor->getPasswordCharacter() != passwordBullet)
                editor->setPasswordCharacter (passwordBullet);

        addTwoButtons (window, okRow, cancelRow);
    });
}
