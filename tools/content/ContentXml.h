#pragma once
// The content tool's XML files (model, scene) are TinyXML documents printed by its printer, as
// the lighting file is: one writer, escaping included.
#include <tinyxml.h>

#include <string>

// A new element called name at the end of parent's children.
TiXmlElement* addXmlElement(TiXmlNode* parent, const char* name);
// <name>text</name> at the end of parent's children.
TiXmlElement* addXmlText(TiXmlNode* parent, const char* name, const std::string& text);
// The document as text, children indented by two spaces per level, lines ended by '\n'.
std::string printXml(const TiXmlDocument& document);
