#include "app/ConfigReader.h"

#include <expat.h>

#include <cstdint>
#include <cwchar>

using namespace irr;

const ConfigNumberKey kConfigNumberKeys[3] = {
    {"resolution_width", 1, 2147483647},
    {"resolution_height", 1, 2147483647},
    // The engine keeps the colour depth in one byte.
    {"resolution_bits", 1, 255},
};

bool parseConfigNumber(const wchar_t* text, long long low, long long high, long long& value)
{
    if (!text || !*text)
        return false;
    long long v = 0;
    for (const wchar_t* p = text; *p; ++p) {
        if (*p < L'0' || *p > L'9')
            return false;
        const int digit = static_cast<int>(*p - L'0');
        if (v > (high - digit) / 10)
            return false; // past high, and no later digit brings it back
        v = v * 10 + digit;
    }
    if (v < low)
        return false;
    value = v;
    return true;
}

namespace {
// The value as a message shows it: printable ASCII, the rest as '?', long ones cut.
std::string quoted(const wchar_t* text)
{
    std::string shown;
    for (const wchar_t* p = text; p && *p; ++p) {
        if (shown.size() == 40) {
            shown += "...";
            break;
        }
        shown += (*p >= 0x20 && *p < 0x7f) ? static_cast<char>(*p) : '?';
    }
    return "\"" + shown + "\"";
}

bool sameName(const wchar_t* wide, const char* narrow)
{
    if (!wide)
        return false;
    for (; *wide && *narrow; ++wide, ++narrow)
        if (*wide != static_cast<wchar_t>(static_cast<unsigned char>(*narrow)))
            return false;
    return *wide == 0 && *narrow == 0;
}

// The element types the settings use; the engine's attribute reader takes each as one value.
bool simpleType(const wchar_t* element)
{
    for (const char* type : {"attributes", "int", "float", "string", "bool", "enum"})
        if (sameName(element, type))
            return true;
    return false;
}

// Hands the engine's attribute reader the file's elements, leaving out the refused ones and
// giving every accepted number as an "int" element with its checked value.
class CheckedConfigReader : public io::IXMLReader {
public:
    CheckedConfigReader(io::IXMLReader* inner, std::vector<std::string>& refusals)
        : inner_(inner), refusals_(refusals)
    {
    }

    bool read() override
    {
        while (inner_->read()) {
            number_.clear();
            if (inner_->getNodeType() != io::EXN_ELEMENT)
                return true;
            if (!simpleType(inner_->getNodeName()))
                continue;
            const ConfigNumberKey* rule = numberKey(inner_->getAttributeValue(L"name"));
            if (!rule)
                return true;
            const wchar_t* text = inner_->getAttributeValue(L"value");
            long long value = 0;
            if (!parseConfigNumber(text, rule->low, rule->high, value)) {
                refusals_.push_back("bad value " + quoted(text) + " for " + rule->key +
                                    " (a whole number from " + std::to_string(rule->low) + " to " +
                                    std::to_string(rule->high) + ")");
                continue;
            }
            number_ = std::to_wstring(value);
            return true;
        }
        number_.clear();
        return false;
    }
    io::EXML_NODE getNodeType() const override { return inner_->getNodeType(); }
    unsigned int getAttributeCount() const override { return inner_->getAttributeCount(); }
    const wchar_t* getAttributeName(int idx) const override
    {
        return inner_->getAttributeName(idx);
    }
    const wchar_t* getAttributeValue(int idx) const override
    {
        if (!number_.empty() && sameName(inner_->getAttributeName(idx), "value"))
            return number_.c_str();
        return inner_->getAttributeValue(idx);
    }
    const wchar_t* getAttributeValue(const wchar_t* name) const override
    {
        if (!number_.empty() && name && std::wcscmp(name, L"value") == 0)
            return number_.c_str();
        return inner_->getAttributeValue(name);
    }
    const wchar_t* getAttributeValueSafe(const wchar_t* name) const override
    {
        const wchar_t* value = getAttributeValue(name);
        return value ? value : L"";
    }
    int getAttributeValueAsInt(const wchar_t* name) const override
    {
        return inner_->getAttributeValueAsInt(name);
    }
    int getAttributeValueAsInt(int idx) const override
    {
        return inner_->getAttributeValueAsInt(idx);
    }
    float getAttributeValueAsFloat(const wchar_t* name) const override
    {
        return inner_->getAttributeValueAsFloat(name);
    }
    float getAttributeValueAsFloat(int idx) const override
    {
        return inner_->getAttributeValueAsFloat(idx);
    }
    const wchar_t* getNodeName() const override
    {
        return number_.empty() ? inner_->getNodeName() : L"int";
    }
    const wchar_t* getNodeData() const override { return inner_->getNodeData(); }
    bool isEmptyElement() const override { return inner_->isEmptyElement(); }
    io::ETEXT_FORMAT getSourceFormat() const override { return inner_->getSourceFormat(); }
    io::ETEXT_FORMAT getParserFormat() const override { return inner_->getParserFormat(); }

private:
    static const ConfigNumberKey* numberKey(const wchar_t* name)
    {
        for (const ConfigNumberKey& rule : kConfigNumberKeys)
            if (sameName(name, rule.key))
                return &rule;
        return nullptr;
    }

    io::IXMLReader* inner_;
    std::vector<std::string>& refusals_;
    std::wstring number_; // the checked value of the current number element, else empty
};
} // namespace

bool wellFormedXml(const std::string& bytes, std::string& why)
{
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) { // more than a memory file holds
        why = "larger than the engine reads";
        return false;
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        why = "no memory for the XML check";
        return false;
    }
    // A processing instruction (other than the XML declaration, which Expat does not report as
    // one) is well-formed XML, but the engine's reader skips it only to its first '>' and reads
    // the rest as markup: "<?x <!> ?>" makes it ask for 16 GB. Settings never hold one.
    struct Instruction {
        XML_Parser parser;
        unsigned long line = 0; // of the first processing instruction; 0: none
    } instruction{parser};
    XML_SetUserData(parser, &instruction);
    XML_SetProcessingInstructionHandler(parser, [](void* data, const XML_Char*, const XML_Char*) {
        auto* found = static_cast<Instruction*>(data);
        if (found->line == 0)
            found->line = XML_GetCurrentLineNumber(found->parser);
    });
    bool ok = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
    if (!ok)
        why = "not well-formed XML (line " +
            std::to_string(static_cast<unsigned long long>(XML_GetCurrentLineNumber(parser))) +
            ": " + XML_ErrorString(XML_GetErrorCode(parser)) + ")";
    else if (instruction.line != 0) {
        why = "not well-formed XML (line " + std::to_string(instruction.line) +
            ": a processing instruction, which the engine cannot read)";
        ok = false;
    }
    XML_ParserFree(parser);
    return ok;
}

io::IAttributes* readConfigAttributes(io::IFileSystem* fileSystem, const std::string& bytes,
                                      const char* fileName, std::vector<std::string>& refusals,
                                      std::string& why)
{
    // The engine's XML reader runs past the end of some broken text (an attribute name cut off
    // by the end of the file, a zero byte in a tag): only well-formed XML reaches it.
    if (!wellFormedXml(bytes, why))
        return nullptr;
    io::IAttributes* attributes = fileSystem->createEmptyAttributes(nullptr);
    // The memory file only reads: the engine's interface wants a mutable pointer.
    io::IReadFile* file = fileSystem->createMemoryReadFile(
        const_cast<char*>(bytes.data()), static_cast<s32>(bytes.size()), fileName, false);
    io::IXMLReader* xml = file ? fileSystem->createXMLReader(file) : nullptr;
    if (xml) {
        CheckedConfigReader checked(xml, refusals);
        attributes->read(&checked, false, nullptr);
        xml->drop();
    }
    if (file)
        file->drop();
    return attributes;
}
