/*
 * Feeds hand-made SFML joystick events to handlePadEvent one at a time and checks after each how
 * far the player's lane moved and whether the game is on the title, in play or paused. The event
 * builders come in two sets, chosen by SFML's major version, with the same names and arguments, so
 * one table of cases serves both. The Gamepads object carries held buttons and the steering pad
 * from one event to the next, so the order of events in a case matters and each test makes its
 * own.
 */
#include <gtest/gtest.h>

#include <SFML/Config.hpp>
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Joystick.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "core/game.h"
#include "core/gamepads.h"
#include "game_fixture.h"
#include "platform/desktop/pad_events.h"

namespace {

// SFML's own event objects, as the window hands them over, made without a
// window or a pad.
using Axis = sf::Joystick::Axis;

#if SFML_VERSION_MAJOR >= 3

// An SFML 3 event holds one of several structs, and the struct chosen is the event's type. The pad
// goes first in its braces, although the helper takes it last.
sf::Event moved(Axis axis, float position, unsigned pad = 0) {
    return sf::Event{sf::Event::JoystickMoved{pad, axis, position}};
}
// Pad and button are both unsigned, so swapping them would still compile and press the wrong
// button on the wrong pad.
sf::Event pressed(unsigned button, unsigned pad = 0) {
    return sf::Event{sf::Event::JoystickButtonPressed{pad, button}};
}
sf::Event released(unsigned button, unsigned pad = 0) {
    return sf::Event{sf::Event::JoystickButtonReleased{pad, button}};
}
sf::Event connected(unsigned pad) { return sf::Event{sf::Event::JoystickConnected{pad}}; }
sf::Event disconnected(unsigned pad) { return sf::Event{sf::Event::JoystickDisconnected{pad}}; }
sf::Event keyLeft() { return sf::Event{sf::Event::KeyPressed{sf::Keyboard::Key::Left}}; }
sf::Event lostFocus() { return sf::Event{sf::Event::FocusLost{}}; }

#else

// SFML 2 keeps the details in a union: type tells which member is valid, so it has to match the
// member filled here.
sf::Event moved(Axis axis, float position, unsigned pad = 0) {
    sf::Event event{};
    event.type = sf::Event::JoystickMoved;
    event.joystickMove = {pad, axis, position};
    return event;
}
// Presses and releases share the joystickButton member and differ only in type.
sf::Event button(sf::Event::EventType type, unsigned button, unsigned pad) {
    sf::Event event{};
    event.type = type;
    event.joystickButton = {pad, button};
    return event;
}
sf::Event pressed(unsigned b, unsigned pad = 0) {
    return button(sf::Event::JoystickButtonPressed, b, pad);
}
sf::Event released(unsigned b, unsigned pad = 0) {
    return button(sf::Event::JoystickButtonReleased, b, pad);
}
sf::Event connection(sf::Event::EventType type, unsigned pad) {
    sf::Event event{};
    event.type = type;
    event.joystickConnect = {pad};
    return event;
}
sf::Event connected(unsigned pad) { return connection(sf::Event::JoystickConnected, pad); }
sf::Event disconnected(unsigned pad) { return connection(sf::Event::JoystickDisconnected, pad); }
sf::Event keyLeft() {
    sf::Event event{};
    event.type = sf::Event::KeyPressed;
    event.key.code = sf::Keyboard::Key::Left;
    return event;
}
sf::Event lostFocus() {
    sf::Event event{};
    event.type = sf::Event::LostFocus;
    return event;
}

#endif

sf::Event stick(float position, unsigned pad = 0) { return moved(Axis::X, position, pad); }
sf::Event dpad(float position, unsigned pad = 0) { return moved(Axis::PovX, position, pad); }

// The operator<< below uses these values as indexes into its list of names, so the two orders must
// match.
enum class Stage { Title, Play, Paused };

Stage stageOf(const Game& game) {
    // The title is tested first, so a game not yet started counts as Title whatever paused holds.
    if (!game.started) return Stage::Title;
    return game.paused ? Stage::Paused : Stage::Play;
}

// Where the game stands after one event: the lane's step (-1 as Left, 0, 1
// as Right) and the stage.
struct After {
    int step;
    Stage stage;

    // GoogleTest needs this to compare the two vectors of After, and the operator<< below to print
    // them readably when they differ.
    bool operator==(const After& other) const { return step == other.step && stage == other.stage; }
};

std::ostream& operator<<(std::ostream& out, const After& after) {
    const char* stages[] = {"title", "play", "paused"};
    return out << "{" << after.step << ", " << stages[static_cast<int>(after.stage)] << "}";
}

constexpr unsigned kXboxButtons = 11;         // xpad: Start is button 7
constexpr unsigned kPlayStationButtons = 13;  // hid-playstation: Start (Options) is button 9

// The lists events and after run in step, one expected result for each event, while buttonsOfPad
// is indexed by pad id.
struct PadEventCase {
    const char* name;
    Stage from;
    std::vector<unsigned> buttonsOfPad;  // by pad id
    std::vector<sf::Event> events;
    std::vector<After> after;
};

class PadEvents : public NewGame, public ::testing::WithParamInterface<PadEventCase> {};

TEST_P(PadEvents, ReachTheGameAsThePadsRulesSay) {
    const PadEventCase& c = GetParam();
    ASSERT_EQ(c.events.size(), c.after.size());
    // Pausing does nothing on the title, so a case that begins paused has to start playing first.
    if (c.from != Stage::Title) startPlaying();
    if (c.from == Stage::Paused) game.pressPause();
    // Lane 5 lies well inside the 14 lanes of a new game, so a step either way meets no edge.
    game.playerLane = 5;
    Gamepads pads;
    // A pad id past the end of the row's list reports 0 buttons, as pad 1 does in
    // PluggedInPadWaitsItsTurn.
    const ButtonCountOf buttonCount = [&c](unsigned pad) {
        return pad < c.buttonsOfPad.size() ? c.buttonsOfPad[pad] : 0u;
    };
    std::vector<After> after;
    for (const sf::Event& event : c.events) {
        // Taking the lane before each event makes the step the effect of that event alone, not of
        // the whole run.
        const int before = game.playerLane;
        // True is expected even for joystick events that change nothing, such as a resting stick
        // or an unused axis.
        EXPECT_TRUE(handlePadEvent(event, pads, game, buttonCount));
        after.push_back({game.playerLane - before, stageOf(game)});
    }
    EXPECT_EQ(after, c.after);
}

using S = Stage;
const std::vector<unsigned> kXbox{kXboxButtons};
const std::vector<unsigned> kPlayStation{kPlayStationButtons};

// In OneStepPerPush the stick steps at 60 and still counts as pushed at 40, so the second 60 does
// nothing; by 20 it has let go, so the third 60 steps again. In AHeldCountsOnce the second press
// of A comes without a release and doesn't resume. In UnpluggedSteeringPadHandsOver pad 1 is
// ignored while pad 0 steers, and afterwards has to centre its stick before a push counts. The
// name of each row becomes part of its test's name, so it must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    PadEvents, PadEvents,
    ::testing::Values(
        PadEventCase{"RestingStickDoesNothing",
                     S::Play,
                     kXbox,
                     {stick(15), stick(-15), stick(0)},
                     {{0, S::Play}, {0, S::Play}, {0, S::Play}}},
        PadEventCase{"OneStepPerPush",
                     S::Play,
                     kXbox,
                     {stick(60), stick(40), stick(60), stick(20), stick(60)},
                     {{1, S::Play}, {0, S::Play}, {0, S::Play}, {0, S::Play}, {1, S::Play}}},
        PadEventCase{"LeftAndRightAsTheArrows",
                     S::Play,
                     kXbox,
                     {stick(-100), stick(0), stick(100)},
                     {{-1, S::Play}, {0, S::Play}, {1, S::Play}}},
        PadEventCase{"Dpad",
                     S::Play,
                     kXbox,
                     {dpad(-100), dpad(0), dpad(100), dpad(-100)},
                     {{-1, S::Play}, {0, S::Play}, {1, S::Play}, {-1, S::Play}}},
        // Up and down, the triggers and the right stick steer nothing.
        PadEventCase{
            "OtherAxesSteerNothing",
            S::Play,
            kXbox,
            {moved(Axis::Y, 100), moved(Axis::PovY, -100), moved(Axis::Z, 100), moved(Axis::R, 100),
             moved(Axis::U, -100), moved(Axis::V, 100)},
            {{0, S::Play}, {0, S::Play}, {0, S::Play}, {0, S::Play}, {0, S::Play}, {0, S::Play}}},
        PadEventCase{"AStartsFromTheTitle", S::Title, kXbox, {pressed(0)}, {{0, S::Play}}},
        PadEventCase{"XboxStartIsSeven",
                     S::Title,
                     kXbox,
                     {pressed(7), released(7), pressed(7), released(7), pressed(7)},
                     {{0, S::Play}, {0, S::Play}, {0, S::Paused}, {0, S::Paused}, {0, S::Play}}},
        PadEventCase{"XboxNineIsTheLeftSticksPress",
                     S::Play,
                     kXbox,
                     {pressed(9), released(9), pressed(6), pressed(8)},
                     {{0, S::Play}, {0, S::Play}, {0, S::Play}, {0, S::Play}}},
        PadEventCase{"PlayStationStartIsNine",
                     S::Play,
                     kPlayStation,
                     {pressed(9), released(9), pressed(9)},
                     {{0, S::Paused}, {0, S::Paused}, {0, S::Play}}},
        PadEventCase{"PlayStationSevenIsATrigger",
                     S::Play,
                     kPlayStation,
                     {pressed(7), released(7), pressed(8)},
                     {{0, S::Play}, {0, S::Play}, {0, S::Play}}},
        PadEventCase{"TwelveButtonsCountAsXbox",
                     S::Play,
                     std::vector<unsigned>{12},
                     {pressed(9), pressed(7)},
                     {{0, S::Play}, {0, S::Paused}}},
        // Each pad's own count decides.
        PadEventCase{"EachPadByItsOwnCount",
                     S::Play,
                     std::vector<unsigned>{kXboxButtons, kPlayStationButtons},
                     {pressed(9, 1), released(9, 1), pressed(7, 1)},
                     {{0, S::Paused}, {0, S::Paused}, {0, S::Paused}}},
        PadEventCase{"AResumes",
                     S::Paused,
                     kXbox,
                     {released(0), pressed(0)},
                     {{0, S::Paused}, {0, S::Play}}},
        PadEventCase{"AHeldCountsOnce",
                     S::Paused,
                     kXbox,
                     {pressed(0), pressed(7), pressed(0)},
                     {{0, S::Play}, {0, S::Paused}, {0, S::Paused}}},
        // A pad plugged in changes nothing until it presses something.
        PadEventCase{"PluggedInPadWaitsItsTurn",
                     S::Play,
                     kXbox,
                     {connected(1), stick(60, 0), stick(-60, 1)},
                     {{0, S::Play}, {1, S::Play}, {0, S::Play}}},
        PadEventCase{"UnpluggedSteeringPadHandsOver",
                     S::Play,
                     kXbox,
                     {stick(60, 0), stick(-60, 1), disconnected(0), stick(0, 1), stick(-60, 1)},
                     {{1, S::Play}, {0, S::Play}, {0, S::Play}, {0, S::Play}, {-1, S::Play}}},
        PadEventCase{"UnpluggingAPadNeverSeen",
                     S::Play,
                     kXbox,
                     {disconnected(5), stick(60)},
                     {{0, S::Play}, {1, S::Play}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A key press and a lost focus must return false and leave the lane and the pause alone. The empty
// steeringPad shows that no pad took over the steering.
TEST_F(NewGame, OtherEventsAreNotForThePads) {
    startPlaying();
    game.playerLane = 5;
    Gamepads pads;
    const ButtonCountOf buttonCount = [](unsigned) { return kXboxButtons; };
    EXPECT_FALSE(handlePadEvent(keyLeft(), pads, game, buttonCount));
    EXPECT_FALSE(handlePadEvent(lostFocus(), pads, game, buttonCount));
    EXPECT_EQ(game.playerLane, 5);
    EXPECT_FALSE(game.paused);
    EXPECT_FALSE(pads.steeringPad().has_value());
}

}  // namespace
