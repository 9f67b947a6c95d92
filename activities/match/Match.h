#pragma once
// Match: the matching-pairs engine. The learner builds pairs of one primary and one secondary tile;
// full pairs fly into the container; check counts pairs whose tiles share a pair id. Correct pairs are
// saved (by the primary tile's id) and rebuilt when the activity opens again.

#include <vector>

#include "activities/match/Pieces.h"
#include "core/frame/MainManager.h"
#include "core/records/ActivitySave.h"
#include "lessons/setup/ActivityRecord.h"
#include "runtime/base/Math.h"

class SceneData;

struct MatchSave : BaseActivitySave {
    std::vector<int> correctPairID; // primary tile ids of the pairs correct at the last check

    template <class V>
    void fields(V& v) {
        BaseActivitySave::fields(v);
        v("correctPairID", correctPairID);
    }
};

class Match : public MainManager {
public:
    NodeRef currentPair;
    NodeRef prefabPair;
    rt::Ref<rt::Button> restartButton;
    rt::Ref<rt::Button> checkButtonRef; // the object named "CheckButton", found at start
    rt::Color correctColor = rt::Color::white();
    NodeRef pairContainer; // the container's content node
    AddToEvent addToEvent;
    std::vector<NodeRef> listOfPairs;
    std::vector<NodeRef> tempList;
    std::vector<rt::Vec3> positionList;
    SceneData* SD = nullptr;
    MatchSave Save;

    template <class V>
    void fields(V& v) {
        MainManager::fields(v);
        v("prefabPair", prefabPair);
        v("correctColor", correctColor);
        v("pairContainer", pairContainer);
    }

    virtual void MakeLoadedPair(rt::Node& tile);
    virtual void readyLoadedPair(rt::Node& pair);
    virtual void checkPairs();
    virtual void MakePair(MakePairEvent& e);
    virtual void readyPair(rt::Node& pair);
    virtual void OnCompleteScale(rt::Node& pair);
    virtual void OnUpdateScale(rt::Node& pair);
    void CreateNewPair(DestroyPairEvent& e);
    void SetAll();
    void LoadActivity();

protected:
    void setUp() override;
    void onActivated() override;
    void onDeactivated() override;
    bool isMoving() const override;
    void onDestroyed() override;
    void OnCheck(CheckEvent& e) override;
    void OnRestart(RestartEvent& e) override;

    void SetSingleIn(rt::Node& tile);
    /// Starts the fly of a full pair: grows it from nothing at its current place.
    void growPair(rt::Node& pair);
    PairContainer* container() const;

private:
    ActivityRecord m_record;
    void newPair();
};

/// The art gallery's board: full pairs pop up at the lower left, smaller.
class MatchArtGallery : public Match {
public:
    void readyPair(rt::Node& pair) override;
};

/// Registers Match, MatchArtGallery, Single, Pair, PairContainer and hidder for scene documents.
void registerMatchComponents();
