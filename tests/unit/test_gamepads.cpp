/*
 * Feeds scripted pad events through a Gamepads object into a Game and checks what the game did
 * after each event. The tables pair a list of inputs with an equally long list of expected
 * results, either lane changes or stages. Both parameterized tests pass each event through apply
 * and record the outcome at once, so a failure shows which event went wrong. Each test makes its
 * own Gamepads, so no pad steers, and no push or held button is remembered, when its inputs begin.
 * The last test asks the Gamepads directly which pad steers.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/gamepads.h"
#include "game_fixture.h"

namespace {

// One thing a pad does, as the platforms report it.
struct PadInput {
    // A kind names both the control and, for buttons, the direction of the change, so position
    // matters only to Stick and Dpad; button inputs leave it at 0.
    enum class Kind { Stick, Dpad, PressA, ReleaseA, PressStart, ReleaseStart, Unplug };
    Kind kind;
    unsigned pad = 0;
    float position = 0;
};

PadInput stick(float position, unsigned pad = 0) { return {PadInput::Kind::Stick, pad, position}; }
PadInput dpad(float position, unsigned pad = 0) { return {PadInput::Kind::Dpad, pad, position}; }
PadInput pressA(unsigned pad = 0) { return {PadInput::Kind::PressA, pad}; }
PadInput releaseA(unsigned pad = 0) { return {PadInput::Kind::ReleaseA, pad}; }
PadInput pressStart(unsigned pad = 0) { return {PadInput::Kind::PressStart, pad}; }
PadInput releaseStart(unsigned pad = 0) { return {PadInput::Kind::ReleaseStart, pad}; }
// The pad has no default here, so a case must say which one it pulls out.
PadInput unplug(unsigned pad) { return {PadInput::Kind::Unplug, pad}; }

// Turns one scripted input into one call. Every kind but Unplug hands over the game as well, since
// a disconnect changes only what the pads remember and must not itself step a lane or change the
// stage.
void apply(Gamepads& pads, Game& game, const PadInput& input) {
    switch (input.kind) {
        case PadInput::Kind::Stick:
            pads.moveAxis(game, input.pad, PadAxis::Stick, input.position);
            break;
        case PadInput::Kind::Dpad:
            pads.moveAxis(game, input.pad, PadAxis::Dpad, input.position);
            break;
        case PadInput::Kind::PressA:
            pads.holdButton(game, input.pad, PadButton::A, true);
            break;
        case PadInput::Kind::ReleaseA:
            pads.holdButton(game, input.pad, PadButton::A, false);
            break;
        case PadInput::Kind::PressStart:
            pads.holdButton(game, input.pad, PadButton::Start, true);
            break;
        case PadInput::Kind::ReleaseStart:
            pads.holdButton(game, input.pad, PadButton::Start, false);
            break;
        case PadInput::Kind::Unplug:
            pads.disconnect(input.pad);
            break;
    }
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Steering: what each input does to the lane, -1 (as Left), 0 or 1 (as Right).
struct SteeringCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within its suite.
    const char* name;
    std::vector<PadInput> inputs;
    // One entry for each input, 0 where the input must do nothing.
    std::vector<int> steps;
};

class PadSteering : public NewGame, public ::testing::WithParamInterface<SteeringCase> {};

// Play is started first because the title ignores steering. Lane 5 lies away from lane 0, where a
// step left would wrap to the last lane and show up as a large jump instead of -1.
TEST_P(PadSteering, StepsOneLanePerPush) {
    const SteeringCase& c = GetParam();
    ASSERT_EQ(c.inputs.size(), c.steps.size());
    startPlaying();
    game.playerLane = 5;
    Gamepads pads;
    std::vector<int> steps;
    for (const PadInput& input : c.inputs) {
        // The lane is read anew before each input, so the list holds single steps and not the
        // distance from the start: -100, 100, -100 on the stick gives -1, 1, -1, although the lane
        // ends only one below where it began.
        const int before = game.playerLane;
        apply(pads, game, input);
        steps.push_back(game.playerLane - before);
    }
    EXPECT_EQ(steps, c.steps);
}

// A push counts from 50 on, and the control must come back to 30 or less, on either side, before
// the same direction counts again. So 60, 30, 60, -25, 70 steps three times, while 60, 31, 60
// would step once. Reaching 50 on the opposite side is a new push without a stop in the middle.
// Pushes by a pad that does not steer are still remembered: pad 1, held at -60 while pad 0 steers,
// gives no step at -100 after pad 0 is unplugged, and steps only after it has been back at 0.
INSTANTIATE_TEST_SUITE_P(
    Gamepads, PadSteering,
    ::testing::Values(
        // A resting stick sits a little off the middle.
        SteeringCase{
            "RestingStickDoesNothing", {stick(15), stick(-15), stick(0), stick(12)}, {0, 0, 0, 0}},
        SteeringCase{"ShortOfHalfWayDoesNothing", {stick(49), stick(-49.9f)}, {0, 0}},
        SteeringCase{"HalfWayRightIsRight", {stick(50)}, {1}},
        SteeringCase{
            "PushRightStepsOnce", {stick(20), stick(60), stick(100), stick(80)}, {0, 1, 0, 0}},
        SteeringCase{"PushLeftStepsOnce", {stick(-60), stick(-100), stick(-70)}, {-1, 0, 0}},
        SteeringCase{"TremblingAtHalfWay",
                     {stick(51), stick(49), stick(50.5f), stick(48), stick(55)},
                     {1, 0, 0, 0, 0}},
        SteeringCase{"TremblingBetween30And50",
                     {stick(60), stick(40), stick(31), stick(45), stick(35), stick(60)},
                     {1, 0, 0, 0, 0, 0}},
        SteeringCase{"BackWithin30ThenPushAgain",
                     {stick(60), stick(30), stick(60), stick(-25), stick(70)},
                     {1, 0, 1, 0, 1}},
        SteeringCase{
            "ReleasedThenPushedTheOtherWay", {stick(100), stick(0), stick(-100)}, {1, 0, -1}},
        SteeringCase{
            "StraightAcrossIsANewPush", {stick(-100), stick(100), stick(-100)}, {-1, 1, -1}},
        // A d-pad read once a frame is at -100, 0 or 100.
        SteeringCase{
            "DpadLeftReleaseRight", {dpad(-100), dpad(0), dpad(100), dpad(0)}, {-1, 0, 1, 0}},
        SteeringCase{"DpadHeldStepsOnce", {dpad(100), dpad(100), dpad(100)}, {1, 0, 0}},
        SteeringCase{"DpadStraightAcross", {dpad(-100), dpad(100)}, {-1, 1}},
        SteeringCase{"StickAndDpadAreApart",
                     {stick(100), dpad(100), dpad(0), stick(90), dpad(-100)},
                     {1, 1, 0, 0, -1}},
        SteeringCase{"NonFinitePositionsAreIgnored",
                     {stick(kNaN), stick(kInf), stick(-kInf), dpad(kInf), dpad(kNaN)},
                     {0, 0, 0, 0, 0}},
        // A broken reading neither pushes nor brings the stick back.
        SteeringCase{"NonFiniteMidPushDoesNotReArm",
                     {stick(60), stick(kNaN), stick(60), dpad(-100), dpad(-kInf), dpad(-100)},
                     {1, 0, 0, -1, 0, 0}},
        // Pushed while paused, the stick must come back before it steps.
        SteeringCase{
            "PushedWhilePausedDoesNotStepOnResume",
            {pressStart(), releaseStart(), stick(70), pressStart(), stick(80), stick(0), stick(60)},
            {0, 0, 0, 0, 0, 0, 1}},
        // Several pads: the first that presses something steers.
        SteeringCase{
            "OnlyTheFirstPadThatPressesSteers",
            {stick(10, 1), stick(60, 0), stick(0, 0), stick(-60, 1), dpad(100, 1), stick(-60, 0)},
            {0, 1, 0, 0, 0, -1}},
        SteeringCase{
            "UnpluggedSteeringPadHandsOver",
            {stick(60, 0), stick(0, 0), unplug(0), dpad(-100, 1), dpad(0, 1), stick(60, 0)},
            {1, 0, 0, -1, 0, 0}},
        SteeringCase{
            "PadHeldWhenTheOtherIsUnpluggedComesBackFirst",
            {stick(60, 0), stick(-60, 1), unplug(0), stick(-100, 1), stick(0, 1), stick(-60, 1)},
            {1, 0, 0, 0, 0, -1}},
        SteeringCase{"UnpluggingAnotherPadKeepsTheSteering",
                     {stick(60, 0), unplug(1), stick(-60, 1), stick(0, 0), stick(-60, 0)},
                     {1, 0, 0, 0, -1}},
        SteeringCase{"UnpluggingAPadNeverSeenIsHarmless", {unplug(3), stick(60, 0)}, {0, 1}},
        // A pad plugged in again starts afresh, its old push forgotten.
        SteeringCase{
            "PluggedInAgainStartsAfresh", {stick(60, 0), unplug(0), stick(60, 0)}, {1, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Buttons: where the game stands after each input.
enum class Stage { Title, Play, Paused };

// The order matters: paused is looked at only once the game has started, so the title is reported
// whatever that flag holds.
Stage stageOf(const Game& game) {
    if (!game.started) return Stage::Title;
    return game.paused ? Stage::Paused : Stage::Play;
}

struct ButtonCase {
    const char* name;
    // The stage the game is brought to before the first input.
    Stage from;
    std::vector<PadInput> inputs;
    // The stage after each input, one entry for each, including inputs that change nothing.
    std::vector<Stage> stages;
};

class PadButtons : public NewGame, public ::testing::WithParamInterface<ButtonCase> {};

// Checks the stage after presses and releases alike, so a button that acted again when let go
// would fail here.
TEST_P(PadButtons, StartAndPauseAsTheKeysDo) {
    const ButtonCase& c = GetParam();
    ASSERT_EQ(c.inputs.size(), c.stages.size());
    if (c.from != Stage::Title) startPlaying();
    // A pause is reachable only from play, so a Paused case goes through startPlaying above and
    // then pauses.
    if (c.from == Stage::Paused) game.pressPause();
    // Set after play has started, so that the check at the end compares against a lane known to be
    // 5.
    game.playerLane = 5;
    Gamepads pads;
    std::vector<Stage> stages;
    for (const PadInput& input : c.inputs) {
        apply(pads, game, input);
        stages.push_back(stageOf(game));
    }
    EXPECT_EQ(stages, c.stages);
    EXPECT_EQ(game.playerLane, 5) << "a button moved the lane";
}

using S = Stage;

// Buttons act on the change from up to down. In AHeldFromTheTitleDoesNotResumeAPause, A starts
// play and is never released, so its second report is the same hold and the pause set by Start
// stays. A press claims the steering even when it has no effect on the stage: in
// AnotherPadsStartIsIgnored, A on pad 0 does nothing in play, yet Start on pad 1 no longer counts.
INSTANTIATE_TEST_SUITE_P(
    Gamepads, PadButtons,
    ::testing::Values(
        ButtonCase{"AStartsFromTheTitle", S::Title, {pressA(), releaseA()}, {S::Play, S::Play}},
        ButtonCase{"StartStartsFromTheTitle",
                   S::Title,
                   {pressStart(), releaseStart()},
                   {S::Play, S::Play}},
        ButtonCase{"ADoesNothingInPlay",
                   S::Play,
                   {pressA(), releaseA(), pressA()},
                   {S::Play, S::Play, S::Play}},
        ButtonCase{"StartPausesAndResumes",
                   S::Play,
                   {pressStart(), releaseStart(), pressStart(), releaseStart()},
                   {S::Paused, S::Paused, S::Play, S::Play}},
        ButtonCase{"AResumes", S::Paused, {pressA()}, {S::Play}},
        ButtonCase{"StartResumes", S::Paused, {pressStart()}, {S::Play}},
        // A button held counts once, however often it is reported down.
        ButtonCase{"StartHeldTogglesOnce",
                   S::Play,
                   {pressStart(), pressStart(), pressStart()},
                   {S::Paused, S::Paused, S::Paused}},
        ButtonCase{"AHeldFromTheTitleDoesNotResumeAPause",
                   S::Title,
                   {pressA(), pressStart(), releaseStart(), pressA()},
                   {S::Play, S::Paused, S::Paused, S::Paused}},
        ButtonCase{"ReleaseAloneDoesNothing",
                   S::Paused,
                   {releaseA(), releaseStart()},
                   {S::Paused, S::Paused}},
        // Only the steering pad's buttons count.
        ButtonCase{"AnotherPadsStartIsIgnored",
                   S::Play,
                   {pressA(0), pressStart(1), pressA(1)},
                   {S::Play, S::Play, S::Play}},
        ButtonCase{"TheFirstPressClaimsThePad",
                   S::Title,
                   {pressA(1), pressStart(0), pressStart(1)},
                   {S::Play, S::Play, S::Paused}},
        ButtonCase{"AfterTheUnplugAnotherPadsStartCounts",
                   S::Play,
                   {pressStart(0), unplug(0), pressStart(1)},
                   {S::Paused, S::Paused, S::Play}}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses pads 2 and 4 so that the answer cannot be mistaken for a default of 0.
TEST_F(NewGame, TheSteeringPadIsTheFirstToPressAndIsFreedWhenUnplugged) {
    Gamepads pads;
    EXPECT_FALSE(pads.steeringPad().has_value());
    pads.moveAxis(game, 2, PadAxis::Stick, 20);  // resting: claims nothing
    // Letting go of a button that was never down is no press, so it claims nothing either.
    pads.holdButton(game, 2, PadButton::A, false);
    EXPECT_FALSE(pads.steeringPad().has_value());
    pads.holdButton(game, 4, PadButton::Start, true);
    // Pad 2 reported earlier, but pad 4 pressed first: the claim follows the first press and not
    // the first report.
    EXPECT_EQ(pads.steeringPad(), 4u);
    pads.holdButton(game, 2, PadButton::A, true);
    EXPECT_EQ(pads.steeringPad(), 4u);
    // Only the steering pad's own unplugging frees the claim.
    pads.disconnect(2);
    EXPECT_EQ(pads.steeringPad(), 4u);
    pads.disconnect(4);
    // The claim becomes empty and waits for the next press.
    EXPECT_FALSE(pads.steeringPad().has_value());
}

}  // namespace
