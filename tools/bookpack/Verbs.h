#pragma once
// The irregular verbs of the book: the verbs file (Assets/IrregularVerbs.xml), one recording per distinct
// form (the "IrregularSounds" object of Assets/assets, each child named by its form in capitals, READ_I
// for the infinitive read), and the verbs screen of the book menu bundle.

#include <string>
#include <vector>

#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/SceneDoc.h"

namespace bookpack {

class Ui;
struct BundlePlan;

struct VerbRecording {
    std::string name; // the child's name: "WENT", "READ_I"
    std::string key;  // the staged recording: "audio/<key>.wav"
    std::string text; // what is spoken
};

/// The verbs in the standard XML array form, with the usual namespace declarations.
std::string verbsXml(const Book& book);
/// Every distinct recording the verbs need, in table order.
std::vector<VerbRecording> verbRecordings(const Book& book);
/// Adds the "IrregularSounds" object and its recordings to the assets bundle's plan.
void addVerbSounds(BundlePlan& plan, const Book& book);
/// The book menu bundle's "IrregularVerbs" scene.
Json verbsScreen(Ui& ui);

} // namespace bookpack
