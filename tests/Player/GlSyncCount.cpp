/*
 * Counts the calls that can make the CPU wait for the GPU: client sync waits, reads of a query's
 * result, and glFinish. install() swaps GLEW's function pointers for counting wrappers that
 * forward to the saved originals, while glFinish, an ordinary exported symbol, is replaced by the
 * definition below. They share one counter, which count() returns. GLEW must have loaded its
 * pointers before install() runs, since an empty slot is left as it is.
 */
#include "GlSyncCount.h"

#include <GL/glew.h>
#include <dlfcn.h>

namespace {

// Nothing sets this back to zero, so the cost of a stretch of work is the difference between two
// count() readings.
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
    // Counted whatever the timeout: a poll with timeout 0 adds one just as a long wait does.
    ++syncs;
    return realClientWaitSync(sync, flags, timeout);
}

// A query's result waits for the GPU; asking whether it is there does not.
template <class Value, class Real>
void countedQueryObject(Real real, GLuint id, GLenum name, Value* value)
{
    if (name == GL_QUERY_RESULT)
        ++syncs;
    real(id, name, value);
}

void GLAPIENTRY countedQueryObjectiv(GLuint id, GLenum name, GLint* value)
{
    countedQueryObject(realQueryObjectiv, id, name, value);
}
void GLAPIENTRY countedQueryObjectuiv(GLuint id, GLenum name, GLuint* value)
{
    countedQueryObject(realQueryObjectuiv, id, name, value);
}
void GLAPIENTRY countedQueryObjectivARB(GLuint id, GLenum name, GLint* value)
{
    countedQueryObject(realQueryObjectivARB, id, name, value);
}
void GLAPIENTRY countedQueryObjectuivARB(GLuint id, GLenum name, GLuint* value)
{
    countedQueryObject(realQueryObjectuivARB, id, name, value);
}
void GLAPIENTRY countedQueryObjecti64v(GLuint id, GLenum name, GLint64* value)
{
    countedQueryObject(realQueryObjecti64v, id, name, value);
}
void GLAPIENTRY countedQueryObjectui64v(GLuint id, GLenum name, GLuint64* value)
{
    countedQueryObject(realQueryObjectui64v, id, name, value);
}

// Puts `counted` in the loader's slot, keeping what was there; a second install keeps the wrap.
template <class Proc>
void wrap(Proc& slot, Proc& real, Proc counted)
{
    // A null slot stays null, so code that tests the pointer still sees the entry point as absent.
    // Without the second test, a repeated install would save the wrapper as its own original and
    // its next call would recurse without end.
    if (slot && slot != counted) {
        real = slot;
        slot = counted;
    }
}

} // namespace

extern "C" void GLAPIENTRY glFinish(void)
{
    using Finish = void (*)();
    // RTLD_NEXT looks past this definition to the next one in the search order; calling glFinish
    // by name would come straight back here. The lookup is done once, at the first call.
    static const Finish real = reinterpret_cast<Finish>(dlsym(RTLD_NEXT, "glFinish"));
    ++syncs;
    real();
}

namespace PlayerTest {

void GlSyncCount::install()
{
    wrap(__glewClientWaitSync, realClientWaitSync, countedClientWaitSync);
    wrap(__glewGetQueryObjectiv, realQueryObjectiv, countedQueryObjectiv);
    wrap(__glewGetQueryObjectuiv, realQueryObjectuiv, countedQueryObjectuiv);
    wrap(__glewGetQueryObjectivARB, realQueryObjectivARB, countedQueryObjectivARB);
    wrap(__glewGetQueryObjectuivARB, realQueryObjectuivARB, countedQueryObjectuivARB);
    wrap(__glewGetQueryObjecti64v, realQueryObjecti64v, countedQueryObjecti64v);
    wrap(__glewGetQueryObjectui64v, realQueryObjectui64v, countedQueryObjectui64v);
}

uint64_t GlSyncCount::count()
{
    return syncs;
}

} // namespace PlayerTest
