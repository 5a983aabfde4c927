#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace pugi
{
    struct xml_node_struct;
    struct xml_attribute_struct;
}

/**
    One element of a definition document as the definition loaders read it,
    from either of two trees: the framework's (a user's file, a definition
    handed over as an element) or the one DefinitionDocument parses for the
    library documents, which costs a fraction of the framework's tree to build
    and to read. Names and values are the UTF-8 texts the parser gave.

    A view: it refers to the tree, which must outlive it and stay unchanged.
    Stateless beyond that; runs on the caller's thread; logs nothing.
*/
class DefinitionElement
{
public:
    /** Implicit: a framework element can be read wherever a view is taken. */
    DefinitionElement (const juce::XmlElement& element) noexcept  : xml (&element) {}

    /** An element of a DefinitionDocument's tree. */
    explicit DefinitionElement (pugi::xml_node_struct* element) noexcept  : node (element) {}

    /** True when the tag is the name, letter case ignored. */
    bool hasTagName (const char* name) const;

    /** The value of the first attribute of the name (matched exactly); null when absent. */
    const char* findAttribute (const char* name) const;

    /** That value as a text; empty when absent. */
    juce::String getText (const char* name) const;

    //==============================================================================
    struct Attribute
    {
        const char* name;
        const char* value;
    };

    /** Walks the attributes in document order. */
    class AttributeIterator
    {
    public:
        Attribute operator*() const;
        AttributeIterator& operator++();
        bool operator!= (const AttributeIterator& other) const noexcept
        {
            return index != other.index || attribute != other.attribute;
        }

    private:
        friend class DefinitionElement;
        AttributeIterator (const juce::XmlElement* e, int i, pugi::xml_attribute_struct* a) noexcept
            : xml (e), index (i), attribute (a) {}

        const juce::XmlElement* xml;
        int index;
        pugi::xml_attribute_struct* attribute;
    };

    /** Walks the children in document order, text children included (their tag
        is empty, so they match no name). */
    class ChildIterator;

    template <typename Iterator>
    struct Range
    {
        Iterator first, last;
        Iterator begin() const noexcept { return first; }
        Iterator end() const noexcept   { return last; }
    };

    Range<AttributeIterator> getAttributes() const;
    Range<ChildIterator> getChildren() const;

    //==============================================================================
    /** A framework element with the same tag, attributes and element and text
        children, for readers written for the framework's tree. */
    std::unique_ptr<juce::XmlElement> createXmlElement() const;

private:
    DefinitionElement() noexcept = default;

    const juce::XmlElement* xml = nullptr;
    pugi::xml_node_struct* node = nullptr;
};

class DefinitionElement::ChildIterator
{
public:
    const DefinitionElement& operator*() const noexcept  { return child; }
    ChildIterator& operator++();
    bool operator!= (const ChildIterator& other) const noexcept
    {
        return child.xml != other.child.xml || child.node != other.child.node;
    }

private:
    friend class DefinitionElement;
    explicit ChildIterator (DefinitionElement first) noexcept  : child (first) {}

    DefinitionElement child;
};
