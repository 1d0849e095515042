// DarkScene: while it lives the light model adds no ambient light, so a lit surface shows
// only what the scene's lights give it; afterwards the light model's ambient and every
// parameter of the first `units` light units (unit 0 is the first scene light's) are as
// they were. Make it with the model-view matrix that is current when it ends.
#pragma once

#include <GL/glew.h>

namespace SGFixtures {

class DarkScene {
public:
    explicit DarkScene(int units = 1) : units_(units < kMaxUnits ? units : kMaxUnits)
    {
        glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient_);
        for (int u = 0; u < units_; ++u)
            for (int i = 0; i < kParameterCount; ++i)
                glGetLightfv(GL_LIGHT0 + u, kParameters[i], lights_[u][i]);
        const GLfloat none[4] = {0, 0, 0, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    }
    ~DarkScene()
    {
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient_);
        for (int u = 0; u < units_; ++u)
            for (int i = 0; i < kParameterCount; ++i)
                glLightfv(GL_LIGHT0 + u, kParameters[i], lights_[u][i]);
    }
    DarkScene(const DarkScene&) = delete;
    DarkScene& operator=(const DarkScene&) = delete;

private:
    static constexpr int kMaxUnits = 8; // every implementation has at least 8
    static constexpr int kParameterCount = 10;
    static constexpr GLenum kParameters[kParameterCount] = {
        GL_AMBIENT,     GL_DIFFUSE,     GL_SPECULAR,             GL_POSITION,           GL_SPOT_DIRECTION,
        GL_SPOT_EXPONENT, GL_SPOT_CUTOFF, GL_CONSTANT_ATTENUATION, GL_LINEAR_ATTENUATION, GL_QUADRATIC_ATTENUATION};
    GLfloat ambient_[4] = {};
    int units_;
    GLfloat lights_[kMaxUnits][kParameterCount][4] = {};
};

} // namespace SGFixtures
