#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/TaskTable.h"
#include "game/tracks/TrackDescription.h"
#include "game/ui/Node.h"

namespace Vesk {

class Layer;
class RaceCamera;
class SkeletonAnimation;
class TrackScript;

// What the podium needs of one result card and the runner it belongs to.
class PodiumCard {
public:
    virtual ~PodiumCard() = default;
    virtual std::string GetName() const = 0;
    virtual double GetTime() const = 0;  // race time in ms
    virtual double GetFinalScore() const = 0;
    virtual bool IsBallInGoal() const = 0;
    virtual bool IsDisconnected() const = 0;
    // The card's node: slid out of sight, then hidden.
    virtual NodePtr GetCardNode() const = 0;
    // The runner's node (its y is eased onto its step) and its name (for the tween's name).
    virtual NodePtr GetParticipantNode() const = 0;
    virtual std::string GetParticipantName() const = 0;
    // Walks the runner to x in `ms` (the runner's slide).
    virtual void WalkTo(TaskTable& tasks, double x, double ms) = 0;
    virtual void SetVictoryAnimation() = 0;
};

struct TrackParams : NodeParams {
    std::string areaUid;
    std::string trackUid;
    double index = 0;
    // Folder of the track; empty: "data/game/tracks/<area>/<track>/".
    std::optional<std::string> trackFolder;
    // Folder of tileset images; empty: the view's chosen texture set.
    std::optional<std::string> textureFolder;
};

// The scene node a race runs under, built from a track description: the track camera, the depth
// layers with their maps, a flat sky, the start and finish lines, the opponent recordings shipped
// with the track, the hidden podium and the optional track script. Everything below it is drawn
// by the track camera.
class Track : public Node {
public:
    struct PodiumPlace {
        double x = 0;
        double y = 0;
    };
    // The four poles of the two lines, as the race places them.
    struct LinePoles {
        std::shared_ptr<SkeletonAnimation> startLeft, startRight, finishLeft, finishRight;
    };

    Track();
    // Builds the track from "<folder>/track.xml". Throws Error naming the fault when the
    // description or one of its maps is not a valid track.
    static std::shared_ptr<Track> Create(const TrackParams& params);
    // The same from a description already read (with the aspect coefficient in force).
    static std::shared_ptr<Track> Create(const TrackParams& params, const TrackDescription& description);

    // The child "TrackCamera".
    const std::shared_ptr<RaceCamera>& GetRaceCamera() const { return camera_; }
    // The same camera as seen by parallax children.
    const ParallaxCamera* GetCamera() const override;
    // The list itself: the opponent selection removes the entries it uses.
    std::vector<BotEntry>& GetBotRunFiles() { return botRunFiles_; }
    const LineRecord& GetStartLine() const { return startLine_; }
    const LineRecord& GetFinishLine() const { return finishLine_; }
    const std::string& GetAreaUid() const { return areaUid_; }
    const std::string& GetTrackUid() const { return trackUid_; }
    double GetTrackIndex() const { return index_; }
    const std::string& GetScriptName() const { return script_; }
    const std::shared_ptr<TrackScript>& GetScript() const { return trackScript_; }

    // The depth layers in child order.
    std::vector<std::shared_ptr<Layer>> GetLayers() const;
    std::shared_ptr<Layer> GetLayer(const std::string& name) const;
    // The "characters" node of the "Gameplay" layer: its scale and local z size and order runners.
    NodePtr GetCharactersNode() const;
    double GetCharactersScale() const;
    double GetCharactersLocalZ() const;

    // The podium's anchor and the four places (place 1 the top step) in Gameplay units.
    double GetPodiumX() const { return podiumX_; }
    double GetPodiumY() const { return podiumY_; }
    const std::vector<PodiumPlace>& GetPodiumPositions() const { return podiumPositions_; }
    // Shows the podium scene (and the fireworks where the track has a "Fireworks" layer).
    void ShowPodium();
    bool IsPodiumShown() const { return podiumShown_; }

    // Starts the podium sequence in `tasks` (cards in final order, winner first; `fast` halves
    // every duration) and answers its task name; the sequence ends by removing that entry.
    std::string MoveToPodiumInterface(std::vector<std::shared_ptr<PodiumCard>> cards, TaskTable& tasks,
                                      bool fast);
    // Puts each card's name, time, score and ball (or its disconnected mark) on the podium.
    void SetLabelsForPodium(const std::vector<std::shared_ptr<PodiumCard>>& cards);

    // Builds the poles of both lines into the "Gameplay" layer: start poles at (start x + 0.6,
    // start y) looping "startIdleLoop", finish poles at the finish looping "finishIdleLoop".
    LinePoles MakeLinePoles(int participantCount);

    // The per-frame step: layers follow the camera and stream their chunks, then the script runs.
    void Update();

    // Draws the layers through the track camera whatever camera visits the track.
    void Visit(platform::Renderer& renderer, const Affine& toTarget, double parentOpacity = 1,
               std::uint32_t cameraFlag = 1) override;

private:
    void Build(const TrackParams& params, const TrackDescription& description);
    void MakeSky(const TrackDescription& description);
    void MakePodium();
    void LoadScript();

    std::string areaUid_;
    std::string trackUid_;
    double index_ = 0;
    std::shared_ptr<RaceCamera> camera_;
    std::vector<BotEntry> botRunFiles_;
    LineRecord startLine_;
    LineRecord finishLine_;
    std::vector<PodiumPlace> podiumPositions_;
    double podiumX_ = 0;
    double podiumY_ = 0;
    std::string script_;
    std::shared_ptr<TrackScript> trackScript_;
    bool podiumShown_ = false;
};

}  // namespace Vesk
