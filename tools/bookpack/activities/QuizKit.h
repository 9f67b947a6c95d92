#pragma once
// What the quiz games' builders share: the item check, the animator controllers they keyframe, and the
// furniture of every quiz scene (start part, question, answers, controls, final panel).

#include <string>
#include <vector>

#include "tools/bookpack/Activities.h"
#include "tools/bookpack/UiKit.h"

namespace bookpack::quizkit {

constexpr size_t kButtons = 4;      // answer buttons of the scene
constexpr size_t kMaxQuestions = 6; // rows that fit the final panel at their full height
inline const Color kSky = Color::bytes(168, 216, 240);
inline const Color kGrass = Color::bytes(92, 170, 80);
inline const Color kGrassDark = Color::bytes(78, 150, 68);
inline const Color kWood = Color::bytes(150, 96, 52);
inline const Color kRight = Color::bytes(38, 132, 89);
inline const Color kWrong = Color::bytes(200, 65, 55);

/// Checks a quiz game's items, reporting every mistake at its line; returns the number of questions.
int checkQuiz(const Lesson&, const ActivitySource& a, const ActivityReport& report);
/// The same for a game of up to `maxQuestions`; `tooMany`, when given, says why a longer block is refused.
int checkQuizUpTo(const ActivitySource& a, const ActivityReport& report, size_t maxQuestions,
                  const std::string& tooMany = {});

// ---- animator controllers ----

struct Key {
    float t;
    std::vector<float> v;
    const char* ease = nullptr;
};

class Controller {
public:
    Json doc{{"parameters", Json::array()},
             {"states", Json::array()},
             {"transitions", Json::array()},
             {"clips", Json::array()}};

    Json& clip(const std::string& name, float length, bool loop = false) {
        doc["states"].push_back(Json{{"name", name}, {"clip", name}});
        doc["clips"].push_back(Json{{"name", name},
                                    {"length", length},
                                    {"loop", loop},
                                    {"tracks", Json::array()},
                                    {"events", Json::array()}});
        return doc["clips"].back();
    }
    static void track(Json& clip, const std::string& path, const char* property,
                      const std::vector<Key>& keys) {
        Json ks = Json::array();
        for (auto& k : keys) {
            Json key{{"t", k.t}, {"v", k.v}};
            if (k.ease) key["ease"] = k.ease;
            ks.push_back(std::move(key));
        }
        clip["tracks"].push_back(Json{{"path", path}, {"property", property}, {"keys", std::move(ks)}});
    }
    static void event(Json& clip, float time, const std::string& method) {
        clip["events"].push_back(Json{{"time", time}, {"method", method}});
    }
    void defaultState(const std::string& name) { doc["defaultState"] = name; }
};

struct QuizNodes {
    DocNode* start = nullptr;
    DocNode* game = nullptr;
    DocNode* stage = nullptr; // the scene area, 760 x 520, in the middle
    DocNode* play = nullptr;  // the start part's play button
    Json fields;              // the game component's fields
};

DocNode* findChild(DocNode& parent, const std::string& name);
int64_t textNode(DocNode& n, const std::string& s, float size, Color c, Align align, bool bold = true);
DocNode& discShape(Ui& ui, DocNode& parent, const std::string& name, float x, float y, float d, Color c);
DocNode& box(Ui& ui, DocNode& parent, const std::string& name, float x, float y, float w, float h, Color c,
             float r = 0);
/// Everything but the game's own scene: start part, question, answers, controls and the final panel.
QuizNodes furniture(ActivityScene& s, const std::string& prefix, const std::string& startTitle,
                    const std::string& startLine);

} // namespace bookpack::quizkit
