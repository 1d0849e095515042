#include "Player/support/GlSyncCount.h"

#include <GL/glew.h>
#include <dlfcn.h>

namespace {

uint64_t syncs = 0;

PFNGLCLIENTWAITSYNCPROC realClientWaitSync = nullptr;
PFNGLGETQUERYOBJECTIVPROC realQueryObjectiv = nullptr;
PFNGLGETQUERYOBJECTUIVPROC realQueryObjectuiv = nullptr;
PFNGLGETQUERYOBJECTIVARBPROC realQueryObjectivARB = nullptr;
PFNGLGETQUERYOBJECTUIVARBPROC realQueryObjectuivARB = nullptr;
PFNGLGETQUERYOBJECTI64VPROC realQueryObjecti64v = nullptr;
PFNGLGETQUERYOBJECTUI64VPROC realQueryObjectui64v = nullptr;

GLenum GLAPIENTRY countedClientWaitSync(GLsync sync, GLbitfield flags, GLuint64 timeout)
{
    ++syncs;
    return realClientWaitSync(sync, flags, timeout);
}

// A query's result waits for the GPU; asking whether it is there does not. One instance a
// query entry point, each forwarding to the loader's function it replaced.
template <class Value, void(GLAPIENTRY*& real)(GLuint, GLenum, Value*)>
void GLAPIENTRY countedQueryObject(GLuint id, GLenum name, Value* value)
{
    if (name == GL_QUERY_RESULT)
        ++syncs;
    real(id, name, value);
}

// Puts `counted` in the loader's slot, keeping what was there; a second install keeps the wrap.
template <class Proc>
void wrap(Proc& slot, Proc& real, Proc counted)
{
    if (slot && slot != counted) {
        real = slot;
        slot = counted;
    }
}

} // namespace

extern "C" void GLAPIENTRY glFinish(void)
{
    using Finish = void (*)();
    static const Finish real = reinterpret_cast<Finish>(dlsym(RTLD_NEXT, "glFinish"));
    ++syncs;
    real();
}

namespace PlayerTest {

void GlSyncCount::install()
{
    wrap(__glewClientWaitSync, realClientWaitSync, countedClientWaitSync);
    wrap(__glewGetQueryObjectiv, realQueryObjectiv, countedQueryObject<GLint, realQueryObjectiv>);
    wrap(__glewGetQueryObjectuiv, realQueryObjectuiv, countedQueryObject<GLuint, realQueryObjectuiv>);
    wrap(__glewGetQueryObjectivARB, realQueryObjectivARB, countedQueryObject<GLint, realQueryObjectivARB>);
    wrap(__glewGetQueryObjectuivARB, realQueryObjectuivARB, countedQueryObject<GLuint, realQueryObjectuivARB>);
    wrap(__glewGetQueryObjecti64v, realQueryObjecti64v, countedQueryObject<GLint64, realQueryObjecti64v>);
    wrap(__glewGetQueryObjectui64v, realQueryObjectui64v, countedQueryObject<GLuint64, realQueryObjectui64v>);
}

uint64_t GlSyncCount::count()
{
    return syncs;
}

} // namespace PlayerTest
