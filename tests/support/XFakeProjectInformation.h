#pragma once

#include "containers/XProjectInformation.h"

/**
    Answers the project's texts from public fields, for a test container that
    stands for the project. Header only: the test program links the
    containers library.
*/
class XFakeProjectInformation : public XProjectInformation
{
public:
    juce::String XgetCompanyName() const override     { return companyName; }
    juce::String XgetCompanyAddress() const override  { return companyAddress; }
    juce::String XgetAuthor() const override          { return author; }

    juce::String companyName;
    juce::String companyAddress;
    juce::String author;
};
