/*
 * Sets up what a display test needs: a monitor change made through xrandr, and a show file for the
 * player to play. The two functions are independent of each other. runXrandr() goes through a
 * shell and judges success by a status line in the captured output, not by what pclose returns.
 * writeTunnelShow() builds its scene in memory and saves it in the player's folder.
 */
#include "Player/support/DesktopModes.h"

#include "Player/support/PlayerProcess.h"

#include "show/Images.h"
#include "show/Music.h"
#include "show/OggVorbisEncoder.h"
#include "show/ShowWriter.h"
#include "show/TrackParts.h"

#include "Core/variables/StringVariable.h"
#include "EFX/EFXRegistration.h"
#include "EFX/procedural/TunnelEffect.h"
#include "EFX/track/Track.h"
#include "EFX/track/TrackResource.h"

#include <cstdio>

namespace PlayerTest {

bool runXrandr(const std::string& displayName, const std::string& arguments, std::string& why)
{
    // The shell writes xrandr's status last: a test that reaps every child of its own (as
    // PlayerProcess::stopWhen does) may take the shell's from pclose.
    const std::string command = "xrandr -d " + displayName + " " + arguments;
    const std::string marker = "\nxrandr status ";
    FILE* pipe = popen((command + " 2>&1; printf '" + marker.substr(1) + "%d' $?").c_str(), "r");
    if (!pipe) {
        why = "could not run " + command;
        return false;
    }
    // The marker begins with a newline so that it matches only at the start of a line. This first
    // newline lets it match even when xrandr prints nothing.
    std::string output = "\n";
    char chunk[256];
    while (const size_t got = fread(chunk, 1, sizeof chunk, pipe))
        output.append(chunk, got);
    pclose(pipe);
    // Searched from the end, since the shell prints the status last; the same words earlier in the
    // output do no harm.
    const size_t at = output.rfind(marker);
    const std::string status = at == std::string::npos ? "unknown" : output.substr(at + marker.size());
    // Cuts off the leading newline and the status line: "\nbad mode\nxrandr status 1" has the
    // marker at 9, so the 8 characters "bad mode" remain.
    why = output.substr(1, at == std::string::npos ? std::string::npos : at - 1);
    if (status == "0")
        return true;
    why = command + " failed (status " + status + "): " + why;
    return false;
}

void writeTunnelShow(const PlayerProcess& player, bool withMusic)
{
    Show::ShowWriter writer;
    EFX::registerClasses();
    if (withMusic) {
        Show::MusicDesc music;
        music.seconds = 3;
        writer.addMusic("music.ogg", Show::encodeOggVorbis(Show::synthesiseMusic(music), 2, music.sampleRate));
    }
    writer.addImage("clouds.png", Show::plasma(64, 64));
    writer.addRendererResource(); // the picture's texture
    auto track = Show::timedNode<EFX::Track>("show", 0, 3);
    auto tunnel = Show::timedNode<EFX::TunnelEffect>("tunnel", 0, 3);
    // Must be the very name the image was added under above, as the tunnel refers to its picture
    // by name.
    Show::parameter<Core::StringVariable>(*tunnel, "Texture")->setValue("clouds.png"); // a picture on the screen
    track->addChild(tunnel);
    writer.add(Core::Ref<Core::Resource>(new EFX::TrackResource(track)), EFX::TrackResource::kLoadOrder);
    writer.save(player.folder() + "/demo.ppc");
}

} // namespace PlayerTest
