/*
 * Helpers that append element and text children to TinyXML nodes and print a whole document as
 * indented text.
 */
#include "tools/content/ContentXml.h"

TiXmlElement* addXmlElement(TiXmlNode* parent, const char* name)
{
    TiXmlElement* element = new TiXmlElement(name);
    // LinkEndChild hands ownership of the new element to parent, which deletes it.
    parent->LinkEndChild(element);
    return element;
}

TiXmlElement* addXmlText(TiXmlNode* parent, const char* name, const std::string& text)
{
    TiXmlElement* element = addXmlElement(parent, name);
    element->LinkEndChild(new TiXmlText(text));
    return element;
}

std::string printXml(const TiXmlDocument& document)
{
    TiXmlPrinter printer;
    printer.SetIndent("  ");
    printer.SetLineBreak("\n");
    document.Accept(&printer);
    return printer.Str();
}
