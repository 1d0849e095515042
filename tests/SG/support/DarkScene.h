// DarkScene: while it lives the light model adds no ambient light, so a lit surface shows
// only what the scene's lights give it; afterwards the light model's ambient and every
// parameter of light unit 0 (the first scene light's unit) are as they were. Make it with
// the model-view matrix that is current when it ends.
#pragma once

#include <GL/glew.h>

namespace SGFixtures {

class DarkScene {
public:
    DarkScene()
    {
        glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient_);
        for (int i = 0; i < kParameterCount; ++i)
            glGetLightfv(GL_LIGHT0, kParameters[i], light0_[i]);
        const GLfloat none[4] = {0, 0, 0, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
    }
    ~DarkScene()
    {
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient_);
        for (int i = 0; i < kParameterCount; ++i)
            glLightfv(GL_LIGHT0, kParameters[i], light0_[i]);
    }
    DarkScene(const DarkScene&) = delete;
    DarkScene& operator=(const DarkScene&) = delete;

private:
    static constexpr int kParameterCount = 10;
    static constexpr GLenum kParameters[kParameterCount] = {
        GL_AMBIENT,     GL_DIFFUSE,     GL_SPECULAR,             GL_POSITION,           GL_SPOT_DIRECTION,
        GL_SPOT_EXPONENT, GL_SPOT_CUTOFF, GL_CONSTANT_ATTENUATION, GL_LINEAR_ATTENUATION, GL_QUADRATIC_ATTENUATION};
    GLfloat ambient_[4] = {};
    GLfloat light0_[kParameterCount][4] = {};
};

} // namespace SGFixtures
