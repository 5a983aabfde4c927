#pragma once

#include <juce_core/juce_core.h>

/**
    The frame shared by every XML document the system saves: declaration, the
    root element, one header element that says what kind of document follows and
    who wrote it, the document's body, and the closing root tag.

        <?xml version="1.0" encoding="utf-8" ?>\n
        <TAVRIN>\n
          <TAVRIN_HEADER XML_TYPE="4" XML_CONSOLE_APP="DravikConsole" XML_APP_VERSION="4_0_0" XML_OEM_ID="1"></TAVRIN_HEADER>
        ...body, which begins with its own line feed...
        </TAVRIN>

    The text is UTF-8 without byte-order mark; the frame's line ends are single
    line feeds and the file ends with the footer's '>'.

    All operations are stateless and run on the caller's thread; the stream or
    file belongs to the caller. Nothing here logs: the writers of the documents
    log their own messages.
*/
namespace XUtility
{
    /** Document type codes (XML_TYPE) written into and read from the header. */
    namespace XXmlType
    {
        /** The reader's answer for a file that is not a readable document of this family. */
        constexpr int unreadable = 0;
        /** DSP and control-logic schematics. */
        constexpr int schematic = 1;
        /** Control-panel designs of devices and the touch-panel network configuration. */
        constexpr int panelDesign = 3;
        /** Projects, device lists, settings, the system device, protocol libraries,
            touch-panel configuration. */
        constexpr int general = 4;
        /** Mini (wall) panel designs. */
        constexpr int miniPanelDesign = 6;
        /** An older settings form found only in embedded documents; never written. */
        constexpr int olderSettings = 7;
        /** DSP module parameter exports. */
        constexpr int dspParameterExport = 12;
        /** Wall-panel device designs. */
        constexpr int wallPanelDesign = 13;
        /** The reader's answer for a document written by another application. */
        constexpr int otherApplication = 99;
    }

    /** The names and fixed values of the frame. */
    namespace XXmlFrame
    {
        inline constexpr const char* declaration   = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
        inline constexpr const char* rootTag       = "TAVRIN";
        inline constexpr const char* headerTag     = "TAVRIN_HEADER";
        inline constexpr const char* typeAttribute = "XML_TYPE";
        inline constexpr const char* applicationAttribute = "XML_CONSOLE_APP";
        inline constexpr const char* versionAttribute     = "XML_APP_VERSION";
        inline constexpr const char* editionIdAttribute   = "XML_OEM_ID";
        /** Understood when reading, never written: an edition key, preferred over the index. */
        inline constexpr const char* editionKeyAttribute  = "XML_OEM";

        /** The application name this system writes. */
        inline constexpr const char* applicationName = "DravikConsole";
        /** The console application whose files this system also accepts. */
        inline constexpr const char* consoleApplicationName = "Plexcon";
        /** The version text written into every header. */
        inline constexpr const char* applicationVersion = "4_0_0";
    }

    /** Writes the declaration, the root start tag and the header element for the
        given type code, with the running edition as XML_OEM_ID, in eight writes.
        Stops at the first write that fails and returns false; what was written
        stays in the stream. */
    bool XwriteXMLFileHeader (juce::OutputStream& stream, int xmlType);

    /** Writes the closing root tag in one write; returns the stream's result. */
    bool XwriteXMLFileFooter (juce::OutputStream& stream);

    /** Reads the header of an XML file.

        Returns the document's type code; XXmlType::unreadable (0) when the file
        cannot be read, is not XML, has no TAVRIN root or TAVRIN_HEADER child, or
        its type is absent or 0; XXmlType::otherApplication (99) when another
        application wrote it. Element names are compared without regard to case.

        Whenever the header element is found, application, version and edition
        are set (empty texts and 0 for absent attributes), also when the result
        is 99; in every other case they are left as they were.
    */
    int XreadXMLFileHeader (const juce::File& file, juce::String& application,
                            juce::String& version, int& edition);
}
