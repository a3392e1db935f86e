/*
 * Fills a scrolling map with tappable animated characters picked at random from an XML
 * description, and on one world adds a tent that is assembled from collected parts.
 * SpawnCharacters clears the previous set, builds the tent when the selected world calls for it,
 * then creates a button and a skeleton per pick. A tap goes through PressCharacter, which marks
 * the find in the save data, gives the reward and starts the label and halo coroutines. Those run
 * in the menu state's task table under names containing kTaskMark, which is how RemoveCharacters
 * finds them again.
 */
#include "game/menus/screens/MapCharacterGenerator.h"

#include <algorithm>

#include "engine/core/Error.h"
#include "engine/core/Frame.h"
#include "engine/localizer/Localizer.h"
#include "engine/meta/Units.h"
#include "engine/system/Util.h"
#include "engine/tween/NodeAnimations.h"
#include "engine/tween/Transition.h"
#include "game/Globals.h"
#include "game/audio/Audio.h"
#include "game/menus/screens/WorldUnlock.h"
#include "game/progression/AchievementManager.h"
#include "game/states/MenuState.h"
#include "game/ui/Button.h"
#include "game/ui/Label.h"
#include "game/ui/SkeletonAnimation.h"
#include "game/ui/Sprite.h"
#include "platform/Log.h"
#include "platform/files/FileUtils.h"

namespace Vesk {

namespace {

constexpr platform::Color kRed{209, 57, 55, 255};
// Fractions of the map's content size, not screen positions: on content 2.0 wide the tent's centre
// lies at 0.265 * 2.0 = 0.53.
constexpr double kTentX = 0.265, kTentY = 0.3;
const char* const kSelectionSound = "data/game/sounds/map-character-selection.mp3";
const char* const kMenuItemsSkeletons = "data/game/res/menuItems/";

// The id serves as node name and, behind "tent_", as the key looked up in GUIDS. The cell is the
// part's rectangle in a sheet of three columns and two rows, and x, y are fractions of the map's
// content size.
struct TentPart {
    const char* id;
    Rect cell;
    double x, y;
};
const TentPart kTentParts[] = {
    {"Track1", {0.33, 0, 0.33, 0.5}, 0.32, 0.3},    {"Track2", {0.66, 0, 0.33, 0.5}, 0.3, 0.24},
    {"Track3", {0, 0, 0.33, 0.5}, 0.232, 0.266},    {"Track4", {0, 0.5, 0.33, 0.5}, 0.335, 0.29},
    {"Track5", {0.33, 0.5, 0.33, 0.5}, 0.265, 0.3}, {"Track6", {0.66, 0.5, 0.33, 0.5}, 0.265, 0.245},
};

void Place(const NodePtr& node, double x, double y) {
    node->SetX(x);
    node->SetY(y);
}

// Null when no save data is loaded; KeyedCount and TentPartCollected both accept that null.
TablePtr GuidTable(const std::string& name) {
    return G().data ? G().data->Ensure("guids")->Ensure(name) : nullptr;
}

// Counts entries with a text key and a value that is not nil, so numeric keys do not add to the
// total. A null table counts as 0.
int KeyedCount(const TablePtr& t) {
    if (!t) return 0;
    int n = 0;
    for (const auto& [key, value] : t->Entries())
        if (key.IsText() && !value.IsNil()) ++n;
    return n;
}

// Without a localizer the key itself is returned, so a label still shows something.
std::string Translate(const std::string& key) {
    if (key.empty()) return "";
    return G().localizer ? G().localizer->GetString(key) : key;
}

// The fallback applies when the attribute is absent. One that is present but holds no number reads
// as 0.
double Attr(const pugi::xml_node& n, const char* name, double fallback) {
    auto a = n.attribute(name);
    return a ? a.as_double(fallback) : fallback;
}

// The tent part's identifier key in the save data; empty when GUIDS does not know the part.
std::string TentKey(const std::string& part) {
    // The part "Track1" is looked up as "tent_Track1".
    return WorldUnlock::GuidKey(G().GUIDS, "tent_" + part);
}

// An unknown part counts as not collected, and so does each part while there is no save data.
bool TentPartCollected(const std::string& part) {
    const std::string key = TentKey(part);
    TablePtr parts = GuidTable("tentParts");
    return !key.empty() && parts && !parts->Get(key).IsNil();
}

}  // namespace

MapCharacterGenerator::MapCharacterGenerator() : Node("Vesk.MapCharacterGenerator") {}

// Throws unless map, menu state and a description with a root element are given. panelParent may
// be empty, in which case the tent panel is attached to the generator itself.
std::shared_ptr<MapCharacterGenerator> MapCharacterGenerator::Create(const MapCharacterParams& params) {
    if (!params.map) throw Error("Missing the map scrollview pointer needed by this class.");
    if (!params.menuState) throw Error("Missing the pointer to menu needed by this class.");
    if (!params.characters || !params.characters->document_element())
        throw Error("Missing xml file for map character generator.");
    auto g = std::make_shared<MapCharacterGenerator>();
    // Copies just the NodeParams portion, so the root element can be set as the node's xml without
    // touching the caller's parameters.
    NodeParams np = params;
    np.xml = params.characters->document_element();
    g->ApplyNodeParameters(np);
    g->menuState_ = params.menuState;
    g->map_ = params.map;
    // The document has to be kept: pugi nodes are plain handles into it, and the candidates store
    // such nodes.
    g->xmlElement_ = params.characters;
    g->panelParent_ = params.panelParent;
    return g;
}

// Normalized size of the scroll view's inner container. The map is held weakly; once it is gone
// the size is {0, 0} and positions computed from it fall on the origin.
Vec2 MapCharacterGenerator::MapContent() const {
    // Read afresh: a change of world may bring pieces of another size.
    auto map = map_.lock();
    if (!map) return {0, 0};
    const Vec2 px = map->GetInnerContainerSize();
    return {Units::ToNormalized(px.x), Units::ToNormalized(px.y)};
}

// Picks one random candidate from each group, then shuffles the picks. The returned elements point
// into the description's document and are valid only as long as it lives.
std::vector<MapCharacterGenerator::Candidate> MapCharacterGenerator::ShuffleCharacters(
    const pugi::xml_node& description, const TablePtr& guids) {
    std::vector<Candidate> list;
    for (pugi::xml_node group : description.children()) {
        // Comments and text between the elements are nodes too and must not be taken for groups.
        if (group.type() != pugi::node_element) continue;
        std::vector<pugi::xml_node> candidates;
        for (pugi::xml_node c : group.children())
            if (c.type() == pugi::node_element) candidates.push_back(c);
        if (candidates.empty()) {
            Log(std::string("MapCharacters: the group ") + group.name() + " has no candidates");
            continue;
        }
        // Fisher-Yates from the back, with a draw counted from 1 and therefore reduced by 1. With
        // three candidates, index 2 swaps with one of 0 to 2, then index 1 with 0 or 1.
        for (std::size_t i = candidates.size(); i >= 2; --i)
            std::swap(candidates[i - 1], candidates[Util::RandomInt(1, static_cast<int>(i)) - 1]);
        // This group takes part only when the draw from 1 to 8 is an 8, about one spawn in eight.
        if (std::string(group.name()) == "wandrel" && Util::RandomInt(1, 8) != 8) continue;
        const pugi::xml_node chosen = candidates.front();
        const std::string name = chosen.attribute("guidName").as_string();
        TablePtr entry = guids ? guids->GetTable(name) : nullptr;
        const std::string guid = entry ? entry->GetText("guid") : "";
        // The guid names the button, the tasks and the save entry, so a character without one
        // cannot be placed.
        if (guid.empty()) {
            Log("MapCharacters: " + name + " is not in GUIDS; the character is left out");
            continue;
        }
        list.push_back({group.name(), chosen, guid});
    }
    // SpawnCharacters cuts the list from the end; without this second shuffle the last groups of
    // the description would be the ones to lose their place.
    for (std::size_t i = list.size(); i >= 2; --i)
        std::swap(list[i - 1], list[Util::RandomInt(1, static_cast<int>(i)) - 1]);
    return list;
}

// The number before the slash in the label of a new find.
int MapCharacterGenerator::FoundCount() {
    return KeyedCount(GuidTable("map"));
}

// Tasks go first, then the nodes they animate. PressCharacter starts its tasks in
// menuState_->GetTasks(), so the table passed here has to be that one for them to be found.
void MapCharacterGenerator::RemoveCharacters(TaskTable& tasks) {
    for (const std::string& name : tasks.Names())
        if (name.find(kTaskMark) != std::string::npos) tasks.Remove(name);
    RemoveAllChildren();
    // The panel may hang under panelParent_ instead of this node, where RemoveAllChildren does not
    // reach it.
    if (tentPanel_) tentPanel_->RemoveFromParent();
    tentPanel_.reset();
    // Emptying this set makes each character's next tap count as its first again, so a new spawn
    // can pay rewards anew.
    pressed_.clear();
    showNews_.clear();
    showIcon_.clear();
    currentCharacters_.clear();
}

// Does nothing without a menu state or when its services provide no writeSaveData callback.
void MapCharacterGenerator::SaveData() {
    if (menuState_ && menuState_->GetServices().writeSaveData)
        menuState_->GetServices().writeSaveData(G().data);
}

// Rebuilds the map's characters for the current world. The order matters: load the description,
// clear the old set, build the tent, then pick and place, because clearing removes the tent as
// well.
void MapCharacterGenerator::SpawnCharacters(TaskTable& tasks, const std::shared_ptr<ScrollView>&) {
    TablePtr world = G().global ? G().global->GetTable("world") : nullptr;
    TablePtr chars = world ? world->GetTable("mapCharacters") : nullptr;
    const std::string path = chars ? chars->GetText("path") : "";
    if (!path.empty()) {
        auto doc = std::make_shared<pugi::xml_document>();
        // When the lookup yields an empty path, the path is tried as it was given.
        const std::string full = platform::FullPathForFilename(path);
        // The new document replaces the old one only after it has parsed and has a root element,
        // so xmlElement_ stays usable after a failed load.
        if (doc->load_file(full.empty() ? path.c_str() : full.c_str()) && doc->document_element())
            xmlElement_ = doc;
        else
            Log("MapCharacters: cannot read " + path + "; the last description stays");
    }
    // currentCharacters_ still holds nodes of the previous document, which may just have been
    // released; the list is emptied here before anything reads it.
    RemoveCharacters(tasks);
    if (G().data && G().data->GetText("selectedWorld") == "ZappelsIsland") MakeZappelTent(tasks);
    currentCharacters_ = ShuffleCharacters(xmlElement_->document_element(), G().GUIDS);
    // Leaves 6, 7 or 8 characters. With ten picks and a draw of 7, n is 6 and the last four are
    // dropped; a shorter list stays whole.
    const int n = Util::RandomInt(7, 9) - 1;
    if (static_cast<int>(currentCharacters_.size()) > n) currentCharacters_.resize(n);
    const Vec2 content = MapContent();
    TablePtr found = GuidTable("map");
    std::weak_ptr<MapCharacterGenerator> weak =
        std::static_pointer_cast<MapCharacterGenerator>(shared_from_this());
    for (const Candidate& c : currentCharacters_) {
        const pugi::xml_node e = c.element;
        // The description gives fractions of the map: x = 0.5 on content 3.0 wide becomes 1.5.
        const double x = Attr(e, "x", 0) * content.x, y = Attr(e, "y", 0) * content.y;
        ButtonParams bp;
        // PressCharacter and LabelsTask find the button by this name, so the skeleton gets a
        // suffix to keep the two apart.
        bp.id = c.guid;
        bp.anchor = Vec2{0.5, 0.2};
        bp.x = x;
        bp.y = y;
        bp.normal.image = "menu-items.png";
        bp.normal.rect = Rect{0.688476563, 0.438476563, 0.060423438, 0.060423438};
        auto button = Button::Create(bp);
        AddChild(button, 10);
        SkeletonParams sp;
        sp.id = c.guid + "-skeleton";
        sp.json = e.attribute("json").as_string();
        sp.atlas = e.attribute("atlas").as_string();
        sp.scale = Attr(e, "scale", 1);
        sp.timeScale = Attr(e, "timeScale", 1);
        sp.anchor = Vec2{Attr(e, "ax", 0), Attr(e, "ay", 0)};
        sp.x = x;
        sp.y = y;
        auto skeleton = SkeletonAnimation::Create(sp);
        AddChild(skeleton, 10);
        skeleton->SetAnimation(1, "animationLoop", true);
        // Characters found in earlier spawns show their halo at once. For the others just the
        // button's picture is hidden, until PressCharacter turns it on.
        if (found && !found->Get("guid_" + c.guid).IsNil())
            AnimateHalo(button->GetSprite(), c.guid);
        else
            button->GetSprite()->SetVisible(false);
        const std::string guid = c.guid;
        // The button is a child of the generator, so a strong pointer in its handler would form a
        // cycle. The guid is copied because the list it comes from is replaced by the next spawn.
        button->SetTouchHandler([weak, guid](Button&, TouchPhase phase, const TouchEvent&) {
            if (phase != TouchPhase::Began) return;
            if (auto s = weak.lock()) s->PressCharacter(guid);
        });
    }
    Log("MapCharacters: spawned " + std::to_string(currentCharacters_.size()));
}

// The first tap of a spawn pays out: a new find advances achievements, a known one gives
// ingredients. Later taps replay the character's line without a reward. A guid outside the current
// spawn is ignored.
void MapCharacterGenerator::PressCharacter(const std::string& guid) {
    auto it = std::find_if(currentCharacters_.begin(), currentCharacters_.end(),
                           [&](const Candidate& c) { return c.guid == guid; });
    auto button = std::dynamic_pointer_cast<Button>(GetChildByName(guid));
    if (it == currentCharacters_.end() || !button || !menuState_) return;
    const pugi::xml_node e = it->element;
    const std::string key = "guid_" + guid;
    TablePtr found = GuidTable("map");
    // Must be read before the mark is set on the next line, or a new find would look like a known
    // one. Setting the mark early also lets FoundCount include this find in the label below.
    const bool foundBefore = !found->Get(key).IsNil();
    found->Set(key, true);
    TaskTable& tasks = menuState_->GetTasks();
    if (!pressed_.count(guid)) {
        pressed_.insert(guid);
        // A description without a reward attribute gives 3 ingredients.
        const int reward = static_cast<int>(Attr(e, "reward", 3));
        if (!foundBefore) {
            // Pairs of reward character and achievement. Achievements without a reward are left
            // out, so the list handed to EnableCharacters can be empty.
            std::vector<std::pair<std::string, std::string>> offers;
            if (G().achievements && !G().achievementManagerIsPlaceholder) {
                for (const auto& [achievement, def] :
                     G().achievements->IncrementAchievementByStep("buttonGuid", guid)) {
                    const std::string character = def ? def->GetText("reward") : "";
                    if (!character.empty()) offers.emplace_back(character, achievement);
                }
                menuState_->EnableCharacters(offers);
            }
        } else {
            TablePtr player = G().data->Ensure("player");
            // Added before the two calls below, so that they work with the new amount.
            player->Set("ingredients", player->GetNumber("ingredients") + reward);
            menuState_->UpdateLabels();
            menuState_->CanWeCook();
        }
        // Runs after both branches, so the found mark and the added ingredients are written
        // together.
        SaveData();
        const Vec2 at{button->GetX(), button->GetY()};
        // These suffixes must match the ids given below and the names LabelsTask looks up; the two
        // label suffixes follow the guid without a hyphen.
        for (const char* suffix : {"label-text", "label-new", "-ingredient"})
            if (auto old = GetChildByName(guid + suffix)) RemoveChild(old);
        LabelParams lp;
        lp.id = guid + "label-text";
        lp.string = "";
        lp.anchor = Vec2{0.5, 0};
        auto text = Label::Create(lp);
        text->SetString(Translate(e.attribute("labelText").as_string()));
        text->EnableOutline({40, 25, 10, 255}, 3);
        Place(text, at.x, at.y + 0.04);
        text->SetVisible(false);
        AddChild(text, 11);
        LabelParams np;
        np.id = guid + "label-new";
        np.string = "";
        np.size = 40;
        np.anchor = Vec2{0.5, 0};
        auto news = Label::Create(np);
        // A known character with reward 3 shows "+3x". A fifth new find shows the translated word,
        // then "! 5/" and kTotalCharacters.
        news->SetString(foundBefore ? "+" + std::to_string(reward) + "x"
                                    : Translate("vhqkpy") + "! " + std::to_string(FoundCount()) + "/" +
                                          std::to_string(kTotalCharacters));
        news->SetTextColor(kRed);
        news->EnableOutline({255, 255, 255, 255}, 3);
        news->SetRotation(-4);
        // Measured after SetString, since the height depends on the text; the second label sits
        // 0.01 above the first.
        const double textHeight = Units::ToNormalized(text->GetContentSize().y);
        Place(news, at.x, at.y + 0.04 + textHeight + 0.01);
        news->SetVisible(false);
        AddChild(news, 11);
        SpriteParams ip;
        ip.id = guid + "-ingredient";
        ip.texture = "kitchen-items.png";
        ip.rect = Rect{0.9375, 0.285714286, 0.0625, 0.142857143};
        ip.anchor = Vec2{0, 0.25};
        ip.scale = 0.6;
        auto icon = Sprite::Create(ip);
        icon->SetRotation(-4);
        Place(icon, news->GetX(), news->GetY());
        icon->SetVisible(false);
        // LabelsTask reads these two sets to decide what appears beside the line. The icon belongs
        // to the ingredient reward, so a new find goes without it.
        showNews_.insert(guid);
        if (foundBefore)
            showIcon_.insert(guid);
        else
            showIcon_.erase(guid);
        AddChild(icon, 11);
    } else {
        // Only the line comes back on later taps of the same spawn.
        showNews_.erase(guid);
        showIcon_.erase(guid);
    }
    const std::string taskName = std::string(kTaskMark) + "animate-labels-" + guid;
    // While the labels of this character are still showing, another tap does not start a second
    // run that would move the same nodes.
    if (!tasks.Has(taskName))
        tasks.Start(taskName,
                    LabelsTask(std::static_pointer_cast<MapCharacterGenerator>(shared_from_this()), guid));
    AnimateHalo(button->GetSprite(), guid);
}

// Shows the labels, lets them rise and fade, then hides them and puts them back. The parameters
// are taken by value because the coroutine outlives the call that started it.
Task MapCharacterGenerator::LabelsTask(std::weak_ptr<MapCharacterGenerator> self, std::string guid) {
    auto s = self.lock();
    if (!s || !s->menuState_) co_return;
    TaskTable& tasks = s->menuState_->GetTasks();
    auto button = s->GetChildByName(guid);
    auto text = std::dynamic_pointer_cast<Label>(s->GetChildByName(guid + "label-text"));
    auto news = std::dynamic_pointer_cast<Label>(s->GetChildByName(guid + "label-new"));
    auto icon = s->GetChildByName(guid + "-ingredient");
    const std::string self_name = std::string(kTaskMark) + "animate-labels-" + guid;
    // Removing the entry keeps the name free; otherwise the Has check in PressCharacter could
    // block later runs.
    if (!button || !text || !news || !icon) {
        tasks.Remove(self_name);
        co_return;
    }
    const double baseX = button->GetX(), baseY = button->GetY() + 0.04;
    // Near the screen's edges the labels lean inwards so they stay readable.
    const Vec2 onScreen = button->NodeToSceneTransform().Apply({0, 0});
    const double sx = Units::ToNormalized(onScreen.x), sy = Units::ToNormalized(onScreen.y);
    const double th = Units::ToNormalized(text->GetContentSize().y);
    double textX = baseX, newsX = baseX, y = baseY;
    text->SetAnchor({0.5, 0});
    news->SetAnchor({0.5, 0});
    // At sx = 0.2 the anchor becomes 0 and the text grows to the right of the button; at sx = 0.7
    // it becomes 1 and the text grows to the left. In between it stays centred.
    if (sx < 0.35) {
        text->SetAnchor({0, 0});
        news->SetAnchor({0, 0});
        newsX = textX;
    } else if (sx > 0.6) {
        text->SetAnchor({1, 0});
        news->SetAnchor({1, 0});
        newsX = textX;
    }
    // Close to the top edge the labels move below the character. With a text height of 0.05 they
    // drop by 0.1 + 0.05 + 0.08 = 0.23.
    if (sy > Units::GetTop() - 0.3) y -= 0.1 + th + 0.08;
    Place(text, textX, y);
    Place(news, newsX, y + th + 0.01);
    const double nw = Units::ToNormalized(news->GetContentSize().x);
    // The right edge depends on the anchor. For newsX = 0.5 and a width of 0.2 it is 0.7 with
    // anchor 0, 0.5 with anchor 1 and 0.6 when centred; the icon follows 0.01 further on.
    const double newsRight = news->GetAnchor().x == 0   ? newsX + nw
                             : news->GetAnchor().x == 1 ? newsX
                                                        : newsX + nw / 2;
    Place(icon, newsRight + 0.01, news->GetY());
    const bool showNews = s->showNews_.count(guid) > 0;
    const bool showIcon = s->showIcon_.count(guid) > 0;
    // An earlier run may have left these nodes faded out.
    for (const NodePtr& n : {NodePtr(text), NodePtr(news), icon}) n->SetOpacity(255);
    if (G().audio) G().audio->PlaySound(kSelectionSound);
    text->SetVisible(true);
    news->SetVisible(showNews);
    icon->SetVisible(showIcon);
    double elapsed = 0;
    const NodePtr three[] = {text, news, icon};
    while (elapsed < 3000) {
        co_await Yield();
        elapsed += Delta();
        for (int i = 0; i < 3; ++i) {
            // Over the full 3000 the labels rise by about 3000 / 40000 = 0.075.
            three[i]->SetY(three[i]->GetY() + Delta() / 40000);
            // The fade begins in the second half. Each node has its own task name, ending in 1 to
            // 3, and the loop after the animation removes the tweens by the same names.
            if (elapsed > 1500)
                Transition::EaseOutCubic(
                    tasks, std::string(kTaskMark) + "hide-label-" + guid + std::to_string(i + 1), three[i],
                    "opacity", 0, 1000);
        }
    }
    for (const NodePtr& n : three) n->SetVisible(false);
    Place(text, baseX, baseY);
    Place(news, baseX, baseY + th + 0.01);
    for (int i = 1; i <= 3; ++i)
        tasks.Remove(std::string(kTaskMark) + "hide-label-" + guid + std::to_string(i));
    // Comes last, since it releases the name PressCharacter checks before starting a new run.
    tasks.Remove(self_name);
}

// Makes the picture visible and starts its pulse. The task name contains kTaskMark, so
// RemoveCharacters stops it with the rest.
void MapCharacterGenerator::AnimateHalo(const NodePtr& picture, const std::string& guid) {
    if (!picture || !menuState_) return;
    picture->SetVisible(true);
    menuState_->GetTasks().Start(std::string(kTaskMark) + guid + "-scale", HaloTask(picture));
}

// Swings the scale between 0.8 and 1.4 with no end of its own; it finishes when the picture is
// gone. One sweep takes 0.6 * 5000 = 3000 in Delta's units, and the direction turns just after a
// limit is crossed.
Task MapCharacterGenerator::HaloTask(std::weak_ptr<Node> picture) {
    double direction = 1;
    for (;;) {
        auto p = picture.lock();
        if (!p) co_return;
        p->SetScale(p->GetScale() + direction * Delta() / 5000);
        if (p->GetScale() > 1.4) direction = -1;
        if (p->GetScale() < 0.8) direction = 1;
        // Dropped before the wait, so the suspended coroutine does not keep the picture alive.
        p.reset();
        co_await Yield();
    }
}

// Builds the tent, its camp fire, the hidden info panel and the button that opens it. With six
// parts collected the tent is one animated skeleton; below that, six separate sprites show which
// parts are still lacking.
void MapCharacterGenerator::MakeZappelTent(TaskTable& tasks) {
    const Vec2 content = MapContent();
    const double cx = kTentX * content.x, cy = kTentY * content.y;
    const int collected = KeyedCount(GuidTable("tentParts"));
    const bool whole = collected >= 6;
    if (whole) {
        SkeletonParams sp;
        sp.id = "tent";
        sp.json = std::string(kMenuItemsSkeletons) + "tent.json";
        sp.atlas = "menu-map-details.atlas";
        sp.x = cx;
        sp.y = cy;
        auto tent = SkeletonAnimation::Create(sp);
        AddChild(tent, 11);
        tent->SetAnimation(1, "animationLoop", true);
    } else {
        for (const TentPart& part : kTentParts) {
            SpriteParams p;
            p.id = part.id;
            // Both sheets are cut with the same cell, so their layouts have to agree.
            p.texture = TentPartCollected(part.id) ? "tent-map-color.png" : "tent-map-grey.png";
            p.rect = part.cell;
            p.anchor = Vec2{0.5, 0.5};
            p.x = part.x * content.x;
            p.y = part.y * content.y;
            AddChild(Sprite::Create(p), 11);
        }
    }
    {
        SkeletonParams sp;
        sp.id = "camp-fire";
        sp.json = std::string(kMenuItemsSkeletons) + "campfireZappelsIsland.json";
        sp.atlas = "menu-map-details.atlas";
        sp.scale = 0.8;
        // Added after the scaling by content size, so the fire keeps the same distance from the
        // tent on a map of another size.
        sp.x = cx + 0.06;
        sp.y = cy - 0.06;
        auto fire = SkeletonAnimation::Create(sp);
        AddChild(fire, 11);
        fire->SetAnimation(1, "animationLoop", true);
    }
    // Kept in a member because the panel is built from a node inside it. If loading fails,
    // tentPanel_ stays null and PressTent does nothing.
    tentDescription_ = Interface::LoadDescription("data/game/res/menuItems/tent-info.xml");
    if (tentDescription_) {
        InterfaceParams ip;
        ip.xml = tentDescription_->document_element();
        ip.localZ = 24;
        auto parent = panelParent_.lock();
        ip.parent = parent ? parent : shared_from_this();
        tentPanel_ = Interface::Create(ip);
        tentPanel_->SetVisible(false);
        auto back = tentPanel_->GetSpriteByName("pcBack");
        back->SetScale(0.7);
        SkeletonParams sp;
        sp.id = "tobrick";
        sp.json = "data/game/res/tobrick.json";
        sp.atlas = "character-atlas.atlas";
        sp.anchor = Vec2{0.5, 0.5};
        auto tobrick = SkeletonAnimation::Create(sp);
        // The content size is in pixels, hence the pixel setter: halfway across the back and 0.4
        // of its height up.
        tobrick->SetPixelPosition(back->GetContentSize().x * 0.5, back->GetContentSize().y * 0.4);
        back->AddChild(tobrick, 1);
        tobrick->SetAnimation(0, "run", true);
        // The handler belongs to a button inside the panel; a strong pointer would make the panel
        // own itself.
        std::weak_ptr<Interface> panel = tentPanel_;
        tentPanel_->GetButtonByName("no")->SetTouchHandler(
            [panel](Button& b, TouchPhase phase, const TouchEvent&) {
                b.UpdateButton(b, phase);
                if (phase != TouchPhase::Ended) return;
                if (auto p = panel.lock()) p->SetVisible(false);
            });
    }
    ButtonParams bp;
    bp.id = "tent-button";
    bp.anchor = Vec2{0.5, 0.5};
    bp.x = cx;
    bp.y = cy + 0.01;
    bp.scale = 1.3;
    bp.normal.image = "map/new-track-halo.png";
    auto button = Button::Create(bp);
    AddChild(button, 10);
    // The halo behind the tent turns only once the tent is whole; otherwise its picture is hidden
    // and the button remains.
    if (whole)
        RotateObject(tasks, button->GetSprite(), std::string(kTaskMark) + "tent-buttonrotate",
                     static_cast<double>(Util::RandomInt(1, 4)), -8, 8, 230);
    else
        button->GetSprite()->SetVisible(false);
    std::weak_ptr<MapCharacterGenerator> weak =
        std::static_pointer_cast<MapCharacterGenerator>(shared_from_this());
    button->SetTouchHandler([weak](Button&, TouchPhase phase, const TouchEvent&) {
        if (phase != TouchPhase::Began) return;
        if (auto s = weak.lock()) s->PressTent();
    });
}

// Opens the panel and refreshes its labels from the save data each time, so parts collected since
// the spawn are counted.
void MapCharacterGenerator::PressTent() {
    if (!tentPanel_) return;
    tentPanel_->SetVisible(true);
    int collected = 0;
    for (const auto& label : tentPanel_->GetLabels()) {
        const std::string& id = label->GetId();
        // These labels carry general text; the remaining ones are expected to bear a part's id,
        // such as "Track1".
        if (id == "info" || id == "done" || id == "ainfo" || id == "newInfo") continue;
        if (TentKey(id).empty()) {
            Log("MapCharacters: the tent panel's label " + id + " names no tent part; left as it is");
            continue;
        }
        const bool has = TentPartCollected(id);
        // Adds 1 for a collected part and 0 otherwise. With four of six parts, four labels read
        // "1/1", two read "0/1" and "done" stays hidden.
        collected += has;
        label->SetString(has ? "1/1" : "0/1");
    }
    auto done = tentPanel_->GetLabelByName("done");
    done->SetVisible(collected >= 6);
    if (collected >= 6) {
        done->SetRotation(20);
        done->SetTextColor(kRed);
    }
}

}  // namespace Vesk
