/*
 * Turns replay faults, replay outcomes and model part names into the one-line wording the player
 * reads on screen; each function builds its string from its arguments alone, with no shared state.
 */
#include "game/PlayerWords.h"

#include <cctype>

std::string refusalWords(ReplayFault fault, const std::string& what)
{
    switch (fault) {
    case ReplayFault::None: break;
    case ReplayFault::Unreadable: return what + " CANNOT BE READ";
    case ReplayFault::Damaged: return what + " IS DAMAGED OR IS NOT A REPLAY";
    case ReplayFault::OtherData: return what + " WAS MADE ON OTHER GAME DATA";
    case ReplayFault::Impossible: return what + " HAS BEEN EDITED: NO THROW CAN DO WHAT IT SAYS";
    case ReplayFault::NotAsRecorded: return what + " HAS BEEN EDITED: IT DOES NOT PLAY AS RECORDED";
    }
    return what + " CANNOT BE PLAYED";
}

std::string replayResultWords(int scoredHere, int recorded, bool exact, bool sameSimulation)
{
    const std::string scored = "REPLAY SCORED " + std::to_string(scoredHere);
    // The checks run in order: an exact replay says so whatever the numbers, and another
    // simulation is named before the scores are compared.
    if (exact)
        return scored + ", AS RECORDED";
    if (!sameSimulation)
        return scored + " HERE AND " + std::to_string(recorded) +
            " IN THE VERSION OF THE GAME THAT MADE IT";
    // Same simulation, not exact, yet equal scores: the score matched while the path did not.
    if (scoredHere == recorded)
        return scored + " AS RECORDED, BUT ON ANOTHER PATH: THE FILE HAS BEEN EDITED";
    return scored + ": THE FILE'S RECORDED SCORE OF " + std::to_string(recorded) + " IS FALSE";
}

std::string partTitle(const std::string& name)
{
    std::string title;
    // Each character is upper-cased, and a space goes in only before a capital that follows a
    // small letter, so "LeftLowCalf" gives "LEFT LOW CALF" while a run of capitals stays one word.
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        // A capital after a small letter begins a word.
        if (i > 0 && std::isupper(c) && std::islower(static_cast<unsigned char>(name[i - 1])))
            title += ' ';
        title += static_cast<char>(std::toupper(c));
    }
    return title;
}
