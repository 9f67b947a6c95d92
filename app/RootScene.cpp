/*
 * Registers the component types of the program and builds the root scene that the book runs in.
 * buildRootScene gets a detached node from makeBookManagers, with the settings already filled in
 * from the book's configuration, then adds input, popups, bundle loading and the boot step to it.
 * The scene takes that node over in the final step, so the managers are all configured and linked
 * to one another before they become part of it.
 */
#include "app/RootScene.h"

#include "activities/crossword/CrossWord.h"
#include "activities/decorations/Decorations.h"
#include "activities/dragdrop/DragDrop.h"
#include "activities/match/Match.h"
#include "activities/mchoice/MChoice.h"
#include "activities/tickcross/TickCross.h"
#include "activities/unscramble/Unscramble.h"
#include "activities/wheel/MatchWheel.h"
#include "activities/wordsearch/WordSearch.h"
#include "audio/Menus.h"
#include "audio/Sound.h"
#include "content/boot/BootDownloader.h"
#include "content/download/DownloadFileManager.h"
#include "content/fader/FaderCanvas.h"
#include "content/loader/AssetBundleLoader.h"
#include "content/menu/MenuComponents.h"
#include "content/saveload/SaveLoadManager.h"
#include "content/update/UpdateManager.h"
#include "core/frame/FrameComponents.h"
#include "core/helpers/PrefabContainer.h"
#include "core/popups/PopupManager.h"
#include "core/popups/PopupTemplates.h"
#include "games/quiz/QuizGame.h"
#include "lessons/navigation/Navigation.h"
#include "lessons/results/Results.h"
#include "lessons/setup/SetupComponents.h"
#include "reporting/SendMail.h"
#include "runtime/anim/Animator.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/input/EventSystem.h"
#include "runtime/nav/NavAgent.h"
#include "runtime/net/DefaultClient.h"
#include "runtime/scene/Fields.h"
#include "runtime/ui/UiComponents.h"
#include "settings/connection/ConnectionHandler.h"
#include "settings/connection/DBConnectionManager.h"
#include "settings/main/MainSettings.h"
#include "video/VideoComponents.h"
#include "vocabulary/VocabularyComponents.h"

// Calls one registration function per module, the runtime's own first. A module with new component
// types needs its call here, as nothing in this function finds them by itself.
void registerAllComponents() {
    rt::registerUiComponents();
    rt::registerInputComponents();
    rt::registerAudioComponents();
    rt::registerAnimComponents();
    rt::registerNavComponents();
    registerSettingsComponents();
    registerConnectionComponents();
    registerSaveLoadComponents();
    registerDownloadComponents();
    registerPopupComponents();
    registerFaderComponents();
    registerBootComponents();
    registerMenuComponents();
    registerFrameComponents();
    registerSetupComponents();
    registerNavigationComponents();
    registerResultsComponents();
    registerReportingComponents();
    registerUpdateComponents();
    registerMatchComponents();
    registerMChoiceComponents();
    registerUnscrambleComponents();
    registerWordSearchComponents();
    registerWheelComponents();
    registerDecorationComponents();
    registerDragDropComponents();
    registerCrossWordComponents();
    registerTickCrossComponents();
    registerVocabularyComponents();
    registerVideoScreenComponents();
    registerQuizComponents();
    registerSoundComponents();
    registerMenuAmbienceComponents();
    // These two types are registered directly instead of through a module function.
    rt::registerComponent<PrefabContainer>("PrefabContainer");
    rt::registerComponent<AssetBundleLoader>("AssetBundleLoader");
}

std::unique_ptr<rt::Node> makeBookManagers(const BookConfig& config, const std::string& dataDirOverride) {
    // These three values live outside the node, so they outlast it, and a second call with another
    // book overwrites them.
    ConnectionHandler::probeURL = config.probeURL;
    downloadSettings().serverPlaceholder = config.serverPlaceholder;
    UpdateManager::configuredURL = config.updateInfoURL;

    // Built apart and added whole, so every manager is configured before its created moment runs:
    // the settings first (they resolve the data folder and run any reset), the bookkeeping after.
    auto managers = std::make_unique<rt::Node>("Managers");
    auto& settings = managers->add<MainSettings>();
    settings.BOOK_TITLE = config.BOOK_TITLE;
    settings.EMAIL_URL = config.EMAIL_URL;
    settings.DLC_FOLDER = config.DLC_FOLDER;
    settings.EMBEDDED_ASSETS = config.EMBEDDED_ASSETS;
    settings.RESET_ON_UPDATE = config.RESET_ON_UPDATE;
    // An empty override means that none was given, and the book's own folder is used. The
    // configuration is const here, so an override never changes it.
    settings.DEFAULT_PATH = dataDirOverride.empty() ? config.DEFAULT_PATH : dataDirOverride;
    managers->add<SaveLoadManager>();
    managers->add<DBConnectionManager>().URLConnect = config.URLConnect;
    return managers;
}

// The references popups and container stay valid while more components are added, and again when
// the node is handed over, because only the owning pointer moves.
void buildRootScene(rt::Runtime& runtime, const BookConfig& config, const std::string& dataDirOverride) {
    rt::net::pollDefaultClientEachFrame(runtime);
    auto managers = makeBookManagers(config, dataDirOverride);
    managers->add<rt::InputDispatcher>();

    rt::Scene& root = runtime.rootScene();
    auto& popups = managers->add<PopupManager>();
    auto& container = managers->add<PrefabContainer>();
    // The templates must be in the container before the loop below, which searches its prefabs by
    // name for the settings popup and adds the audio controls to it.
    addPopupTemplates(root, container);
    for (auto& t : container.prefabs)
        if (t && t->name() == "SettingsPopup") addAudioSettingsControls(*t);
    // Both components sit on the same node, so the container lives as long as the popup manager
    // that points to it.
    popups.popupContainer = &container;
    managers->add<AssetBundleLoader>().faderCanvas = &root.addTemplate(makeFaderCanvasTemplate());
    // Every click and feedback sound of every screen plays here.
    auto effects = std::make_unique<rt::Node>("SoundPlayer");
    effects->add<rt::AudioSource>();
    effects->add<PlaySounds>();
    // The sound node joins the scene before the managers do, so it is already there when the boot
    // starts.
    root.adoptRoot(std::move(effects));
    // Last: it starts the boot before its first frame, when every manager above exists.
    managers->add<BootDownloader>().files = config.corePackages;
    // Ownership passes to the scene and the local pointer is empty afterwards, so further set-up
    // of the managers belongs above this line.
    root.adoptRoot(std::move(managers));
}
