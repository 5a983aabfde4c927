/*
 * Writes a component's web-panel entry to two streams, a script object and page markup, under a
 * name built from the component identifier.
 */
#include "model/XDragableComponent.h"

#include "foundation/XXmlText.h"

juce::String XDragableComponent::getWebObjectName() const
{
    return "X_" + juce::String (XgetComponentID());
}

bool XDragableComponent::writeWebEntry (juce::OutputStream* pageStream, juce::OutputStream* scriptStream,
                                        int& objectCounter, const juce::String& objectType,
                                        const std::function<bool()>& writeBaseFields,
                                        const juce::String& ownFields, const juce::String& pageMarkup)
{
    if (pageStream == nullptr || scriptStream == nullptr)
        return writeBaseFields();

    // The number is used up even if a write below fails: a counter at 4 gives G_objectList[4] and
    // stays at 5.
    const int objectNumber = objectCounter++;

    if (! XUtility::XwriteStringToStream ("G_objectList[" + juce::String (objectNumber) + "] =\n{\n"
                                              + "objType:\"" + objectType + "\", "
                                              + "objName:\"" + getWebObjectName() + "\", \n",
                                          *scriptStream))
        return false;

    // Nothing is rolled back: if the base fields fail, the script keeps an entry without its
    // closing brace.
    return writeBaseFields()
        && XUtility::XwriteStringToStream (ownFields + "\n};\n", *scriptStream)
        && XUtility::XwriteStringToStream (pageMarkup, *pageStream);
}
