#pragma once
// One activity scene of the sample book as this build packed it, loaded into a headless runtime with the
// whole application's components and, when asked, the real renderer offscreen. Its saving is off, and
// it stands alone: no template scene beside it.
//
//   test::PackedScene s("L3/lesson3", "Act6", 1920, 1080);
//   if (!s.ok) ... s.error ...
//   s.frame();

#include <memory>
#include <string>

#include "app/RootScene.h"
#include "games/quiz/QuizGame.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/bundle/Bundle.h"
#include "runtime/input/EventSystem.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/UiSystem.h"

namespace test {

struct PackedScene {
    rt::Runtime runtime{rt::ClockMode::Virtual};
    rt::EventSystem events{runtime};
    std::unique_ptr<rt::Renderer> renderer;
    std::unique_ptr<rt::UiSystem> ui;
    bool ok = false;
    std::string error;

    /// `bundle` below the packed book's embedded folder; width 0 draws nothing.
    PackedScene(const std::string& bundle, const std::string& scene, int width = 0, int height = 0) {
        rt::setLogToStderr(false);
        registerAllComponents(); // the whole entry screen: title bar, next button, the game
        if (width > 0) {
            auto r = rt::Renderer::createOffscreen(width, height);
            if (!r) {
                error = r.error();
                return;
            }
            renderer = std::move(r.value());
        }
        ui = std::make_unique<rt::UiSystem>(runtime, renderer.get());
        auto b = rt::Bundle::open(std::string(TETRADIO_BOOK_OUT) + "/embedded/" + bundle);
        if (!b) {
            error = b.error();
            return;
        }
        auto s = b.value()->loadScene(scene);
        if (!s) {
            error = s.error();
            return;
        }
        if (rt::Node* context = s.value()->root("Context"))
            if (SceneData* sd = context->get<SceneData>()) {
                sd->templateName.clear();
                sd->enableSave = false;
            }
        runtime.loadScene(std::move(s.value()), rt::LoadMode::Add);
        for (int i = 0; i < 3; ++i)
            runtime.frame();
        ok = true;
    }
    ~PackedScene() { runtime.shutdown(); }
    PackedScene(const PackedScene&) = delete;
    PackedScene& operator=(const PackedScene&) = delete;

    void frame() {
        ui->requestRedraw();
        runtime.frame();
    }

    /// A quiz game scene's game past its start part, its first question's panels slid in; nullptr (with a
    /// line) when the scene did not load or holds no game.
    QuizGame* enterQuiz() {
        QuizGame* game = ok ? QuizGame::MyGamevars : nullptr;
        if (!game) {
            rt::logError("packed scene: ", ok ? "no quiz game in the scene" : error);
            return nullptr;
        }
        game->SetGameState();
        for (int i = 0; i < 90; ++i)
            runtime.frame();
        return game;
    }
};

} // namespace test
