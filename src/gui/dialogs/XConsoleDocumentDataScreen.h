#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class XDocumentContainer;
class XProjectContainer;

/**
    The descriptive texts of a project and of one of its documents, each in
    its own section, shown only when its object is given: the project's
    company name and address, author, description and notes, and the
    document's name, number and date.

    The editors are read only by XapplyChanges: nothing reaches the model
    before it, and it writes only the texts that differ. Texts are not
    checked; the address and the notes keep their line breaks.

    Owned by XConsoleDocumentDataDialog; project and document are not owned.
    Message thread only.
*/
class XConsoleDocumentDataScreen : public juce::Component
{
public:
    enum Field
    {
        companyName,
        companyAddress,
        author,
        description,
        notes,
        documentName,
        documentNumber,
        documentDate,
        numFields
    };

    static constexpr int projectSectionHeight = 285;
    static constexpr int documentSectionHeight = 125;

    XConsoleDocumentDataScreen();
    ~XConsoleDocumentDataScreen() override;

    /** Shows the sections of what is given (either may be null), fills their
        editors and takes the height of the shown sections. */
    void XsetDocument (XProjectContainer* project, XDocumentContainer* document);

    /** Stores every edited text that differs from the stored one. When a
        project text changed the project is marked modified; when any text
        changed a shown document is marked modified too. */
    void XapplyChanges();

    juce::TextEditor& getEditor (Field field) noexcept      { return *editors[(size_t) field]; }
    juce::Label& getLabel (Field field) noexcept            { return *labels[(size_t) field]; }
    int getProjectSectionTop() const noexcept               { return projectTop; }
    int getDocumentSectionTop() const noexcept              { return documentTop; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    bool isProjectField (int field) const noexcept          { return field < documentName; }
    bool applyProjectTexts();
    bool applyDocumentTexts();

    XProjectContainer* project = nullptr;
    XDocumentContainer* document = nullptr;
    int projectTop = 10;
    int documentTop = 295;

    std::array<std::unique_ptr<juce::Label>, numFields> labels;
    std::array<std::unique_ptr<juce::TextEditor>, numFields> editors;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XConsoleDocumentDataScreen)
};
