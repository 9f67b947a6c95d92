/*
 * Turns the verbs XML into a list of records and a list back into the same XML. Reading a path
 * loads the whole file and hands it to the in-memory parser, which checks the root element and
 * then collects one record per verb element. Reading and writing share one table of element names
 * and one index-to-member function, so both directions agree on names and order. A fault in the
 * document as a whole ends the read with an error, while a missing form only costs that cell.
 */
#include "vocabulary/verbs/VerbsFile.h"

#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "runtime/base/Log.h"

namespace verbs {

namespace {

// The order must match the switch in form(): index i picks both the element name here and the
// member there. Both loops over the forms run from 0 to 3.
const char* const kForms[] = {"greekText", "infinitive", "past", "pastParticiple"};

// Any index other than 0, 1 or 2 falls through to pastParticiple, so callers keep i within 0 to 3.
std::string* form(IrregularVerb& v, int i) {
    switch (i) {
    case 0:
        return &v.greekText;
    case 1:
        return &v.infinitive;
    case 2:
        return &v.past;
    default:
        return &v.pastParticiple;
    }
}

// The output only goes between tags, never into an attribute, so quotes can stay as they are.
// Other bytes pass through unchanged, which keeps the UTF-8 Greek intact.
std::string xmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

} // namespace

rt::Result<std::vector<IrregularVerb>> parse(std::string_view text, const std::string& name) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) {
        // The line of the fault helps whoever edits the file by hand.
        size_t line = 1;
        for (ptrdiff_t i = 0; i < parsed.offset && size_t(i) < text.size(); ++i)
            line += text[size_t(i)] == '\n';
        return rt::Error{name + ":" + std::to_string(line) + ": " + parsed.description()};
    }
    pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "ArrayOfIrregularVerb")
        return rt::Error{name + ": the root element is <" + std::string(root.name()) +
                         ">, not <ArrayOfIrregularVerb>"};
    std::vector<IrregularVerb> out;
    for (pugi::xml_node e : root.children("IrregularVerb")) {
        IrregularVerb v;
        std::string missing;
        for (int i = 0; i < 4; ++i) {
            // Lookup is by name, so the order of the forms inside a verb does not matter. An
            // element that is present but empty gives an empty string and no warning.
            pugi::xml_node f = e.child(kForms[i]);
            if (!f)
                missing += std::string(missing.empty() ? "" : ", ") + kForms[i];
            else
                *form(v, i) = f.text().get();
        }
        // The record is not in the list yet, so size + 1 is its position counted from 1. It is
        // still added below, which keeps the verbs after it in place.
        if (!missing.empty())
            rt::logWarning(name, ": verb ", out.size() + 1, " (\"", v.infinitive, "\") has no ", missing,
                           "; its cell stays empty");
        out.push_back(std::move(v));
    }
    return out;
}

// Binary mode keeps the bytes as they are on disk. An empty file opens normally and fails later in
// parse(), since it has no root element.
rt::Result<std::vector<IrregularVerb>> read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return rt::Error{path + ": cannot be opened"};
    std::ostringstream s;
    s << in.rdbuf();
    if (in.bad()) return rt::Error{path + ": cannot be read"};
    return parse(s.str(), path);
}

std::string write(const std::vector<IrregularVerb>& list) {
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<ArrayOfIrregularVerb xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n";
    for (const IrregularVerb& v0 : list) {
        // form() hands out a pointer to a modifiable member, so it needs a copy rather than the
        // const element.
        IrregularVerb v = v0;
        out << "  <IrregularVerb>\n";
        for (int i = 0; i < 4; ++i)
            out << "    <" << kForms[i] << ">" << xmlEscape(*form(v, i)) << "</" << kForms[i] << ">\n";
        out << "  </IrregularVerb>\n";
    }
    out << "</ArrayOfIrregularVerb>\n";
    return out.str();
}

std::string verbsPath(const std::string& dataFolder) {
    return dataFolder + "/Assets/IrregularVerbs.xml";
}

} // namespace verbs
