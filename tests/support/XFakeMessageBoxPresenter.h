#pragma once

#include "foundation/XMessageBoxPresenter.h"

#include <deque>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

/**
    Answers message boxes for a test while it lives: it records every box,
    text input and file choice it is asked for and answers each kind from its
    own queue, then with that kind's default answer. It registers itself on
    construction and puts back the presenter that was registered before when
    it goes. A warning notice is recorded with the boxes and stays open
    until the test ends it (endNotice).
*/
class XFakeMessageBoxPresenter final : public XMessageBoxPresenter
{
public:
    struct Box
    {
        Icon icon;
        Buttons buttons;
        juce::String message;
    };

    struct TextInput
    {
        juce::String title, message, text;
        bool isPassword;
    };

    struct FileChoice
    {
        FileMode mode;
        juce::String title;
        juce::File folder;
        juce::String pattern;
    };

    XFakeMessageBoxPresenter() : previous (XMessageBoxPresenter::setInstance (this)) {}
    ~XFakeMessageBoxPresenter() override { XMessageBoxPresenter::setInstance (previous); }

    bool showMessageBox (Icon icon, Buttons buttons, const juce::String& message) override
    {
        shown.push_back ({ icon, buttons, message });

        if (auto whileOpen = std::exchange (whileNextBoxIsOpen, nullptr))
            whileOpen();

        return next (answers, defaultAnswer);
    }

    bool showWarningNotice (const juce::String& message, NoticeGone whenGone) override
    {
        if (! noticesShow)
            return false;

        shown.push_back ({ Icon::warning, Buttons::ok, message });
        openNotices.push_back (std::move (whenGone));
        return true;
    }

    /** The oldest notice still open goes: dismissed by the user, or not. False when none is open. */
    bool endNotice (bool dismissedByUser)
    {
        if (openNotices.empty())
            return false;

        auto whenGone = std::move (openNotices.front());
        openNotices.pop_front();

        if (whenGone != nullptr)
            whenGone (dismissedByUser);

        return true;
    }

    int showYesNoCancelBox (const juce::String& message) override
    {
        yesNoCancelShown.push_back (message);
        return next (yesNoCancelAnswers, defaultYesNoCancelAnswer);
    }

    bool showTextInputBox (const juce::String& title, const juce::String& message,
                           juce::String& text, bool isPassword) override
    {
        textInputs.push_back ({ title, message, text, isPassword });
        const auto answer = next (textAnswers, std::optional<juce::String>());

        if (! answer.has_value())
            return false;

        text = *answer;
        return true;
    }

    juce::File chooseFile (FileMode mode, const juce::String& title,
                           const juce::File& folder, const juce::String& pattern) override
    {
        fileChoices.push_back ({ mode, title, folder, pattern });
        return next (fileAnswers, juce::File());
    }

    std::vector<Box> shown;
    std::deque<bool> answers;
    bool defaultAnswer = true;

    /** Runs once, while the next box is open and before it is answered: what goes on behind a box
        while the application's modal loop runs (a test pumps messages in it). */
    std::function<void()> whileNextBoxIsOpen;

    /** The warning notices on screen, oldest first; false: a notice cannot be shown. */
    std::deque<NoticeGone> openNotices;
    bool noticesShow = true;

    std::vector<juce::String> yesNoCancelShown;
    std::deque<int> yesNoCancelAnswers;
    int defaultYesNoCancelAnswer = cancelAnswer;

    /** A text answer confirms the box with that text; an empty optional, or
        an empty queue, cancels it. */
    std::vector<TextInput> textInputs;
    std::deque<std::optional<juce::String>> textAnswers;

    /** An empty queue answers that nothing was chosen. */
    std::vector<FileChoice> fileChoices;
    std::deque<juce::File> fileAnswers;

private:
    template <typename Answer>
    static Answer next (std::deque<Answer>& queue, Answer fallback)
    {
        if (queue.empty())
            return fallback;

        auto answer = queue.front();
        queue.pop_front();
        return answer;
    }

    XMessageBoxPresenter* previous;

    JUCE_DECLARE_NON_COPYABLE (XFakeMessageBoxPresenter)
};
