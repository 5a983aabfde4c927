#pragma once

#include "foundation/XMessageBoxPresenter.h"

#include <deque>
#include <vector>

/**
    Answers message boxes for a test while it lives: it records every box it
    is asked to show and answers from a queue of answers, then with the
    default answer. It registers itself on construction and puts back the
    presenter that was registered before when it goes.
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

    XFakeMessageBoxPresenter() : previous (XMessageBoxPresenter::setInstance (this)) {}
    ~XFakeMessageBoxPresenter() override { XMessageBoxPresenter::setInstance (previous); }

    bool showMessageBox (Icon icon, Buttons buttons, const juce::String& message) override
    {
        shown.push_back ({ icon, buttons, message });

        if (answers.empty())
            return defaultAnswer;

        const auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::vector<Box> shown;
    std::deque<bool> answers;
    bool defaultAnswer = true;

private:
    XMessageBoxPresenter* previous;

    JUCE_DECLARE_NON_COPYABLE (XFakeMessageBoxPresenter)
};
