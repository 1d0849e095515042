#include "Player/ReadProgress.h"

#include "Player/FrameCapture.h"
#include "Rend/Renderer.h"

#include <GL/glew.h>

#include <algorithm>

void ReadProgress::progress(float fraction)
{
    fraction = spanStart + spanLength * fraction;
    if (anyShown) {
        pending = true;
        pendingFraction = fraction;
        if (++callsSinceClockRead < callsPerClockRead)
            return;
        // Reading the clock costs a good part of reading an empty resource: while calls come
        // far faster than the clock needs reading, read it on every second, fourth or eighth
        // call only. A slow call puts it back to every call, so a container whose resources
        // turn large holds a frame back by at most a few of them, once.
        const Clock::time_point time = now();
        const Clock::duration sinceRead = time - lastClockRead;
        lastClockRead = time;
        callsSinceClockRead = 0;
        if (sinceRead < kClockReadInterval / 4)
            callsPerClockRead = std::min(2 * callsPerClockRead, kMaxCallsPerClockRead);
        else if (sinceRead > kClockReadInterval)
            callsPerClockRead = 1;
        if (time - lastShown < kMinFrameInterval)
            return;
    }
    show(fraction);
    // The interval counts from the end of the swap, however long it took.
    lastShown = lastClockRead = now();
}

void ReadProgress::finish()
{
    if (pending)
        show(pendingFraction);
}

void ReadProgress::show(float fraction)
{
    anyShown = true;
    pending = false;
    draw(fraction);
    if (capture)
        capture->loadingFrame();
    if (Rend::currentRenderer)
        Rend::currentRenderer->swapBuffers();
}

void ReadProgress::draw(float fraction)
{
    // The red clear never shows: the black background covers it. It stays the clear colour
    // until the first show frame sets its own.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glPushAttrib(GL_ENABLE_BIT);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 640, 0, 480, -1, 1); // origin bottom left, y up
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);

    glColor3ub(0, 0, 0);
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(640, 0);
    glVertex2i(640, 480);
    glVertex2i(0, 480);
    glEnd();

    const float barEnd = static_cast<float>(32.0 + 576.0 * fraction);
    glColor3f(1, 1, 1);
    glBegin(GL_QUAD_STRIP);
    glVertex2f(32, 232);
    glVertex2f(32, 248);
    glVertex2f(barEnd, 232);
    glVertex2f(barEnd, 248);
    glEnd();

    glBegin(GL_LINE_LOOP);
    glVertex2f(30, 230);
    glVertex2f(610, 230);
    glVertex2f(610, 250);
    glVertex2f(30, 250);
    glEnd();

    glDepthMask(GL_TRUE);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    glFlush();
}
