#pragma once

#include "gui/widgets/XPropertyInputBox.h"

#include <functional>
#include <vector>

/**
    Records every value a property input box reports, in order, and can act
    on each report (to remove itself or to take the focus as an owner's box
    would). Header only: the test program links the widgets library.
*/
class XRecordingPropertyInputBoxListener final : public XPropertyInputBoxListener
{
public:
    struct Report
    {
        int propertyID;
        juce::var value;
    };

    void XpropertyDataChangedHandler (int propertyID, const juce::var& value) override
    {
        reports.push_back ({ propertyID, value });

        if (onReport != nullptr)
            onReport (propertyID, value);
    }

    using Texts = std::vector<juce::String>;

    /** The reported values, as text, in order. */
    Texts reportedTexts() const
    {
        Texts texts;

        for (const auto& report : reports)
            texts.push_back (report.value.toString());

        return texts;
    }

    std::vector<Report> reports;
    std::function<void (int, const juce::var&)> onReport;
};
