#pragma once
// The book's irregular verbs (Assets/IrregularVerbs.xml): the standard XML form of an array of records,
// one `IrregularVerb` element per verb in display order, its forms as child elements matched by name.
// Namespace declarations on the root are ignored.
//
//   <ArrayOfIrregularVerb xmlns:xsi="..." xmlns:xsd="..."><IrregularVerb><greekText>πηγαίνω</greekText>
//     <infinitive>go</infinitive><past>went</past><pastParticiple>gone</pastParticiple></IrregularVerb>...

#include <string>
#include <string_view>
#include <vector>

#include "runtime/base/Result.h"

struct IrregularVerb {
    std::string greekText, infinitive, past, pastParticiple;
    bool operator==(const IrregularVerb&) const = default;
};

namespace verbs {

/// Reads the file. A missing file, XML that is not well-formed, or another root element fails with a
/// message naming the file and the cause. A record lacking a form keeps it empty, with one log line.
rt::Result<std::vector<IrregularVerb>> read(const std::string& path);
/// The same for text in memory; `name` stands for the file in messages.
rt::Result<std::vector<IrregularVerb>> parse(std::string_view text, const std::string& name);
/// The same serialisation, with the usual namespace declarations.
std::string write(const std::vector<IrregularVerb>& list);

/// The file's place: the data folder followed by "/Assets/IrregularVerbs.xml".
std::string verbsPath(const std::string& dataFolder);

/// The notice the verbs screen shows when the list cannot be read.
inline constexpr const char* kUnreadableNotice = "The verb list could not be read.";

} // namespace verbs
