// ProgramDraw: one frame of an effect that draws through a GLSL program. For the life of
// the scope the program is bound and the textures given to bind sit on their units; the
// end of the scope unbinds every unit given to bind (last first), then the program. The
// screen-space set-up and the drawing mode are the caller's.
#pragma once

#include "Core/Ref.h"
#include "Rend/programs/GLSLProgram.h"
#include "Rend/Renderer.h"
#include "Rend/textures/Texture.h"

#include <string>

namespace EFX {

class ProgramDraw {
public:
    ProgramDraw(Rend::Renderer& renderer, const Core::Ref<Rend::GLSLProgram>& program); // program not null
    ~ProgramDraw();
    ProgramDraw(const ProgramDraw&) = delete;
    ProgramDraw& operator=(const ProgramDraw&) = delete;

    Rend::GLSLProgram& program() { return *program_; }
    // What the program's pixels cost in plain ones: the factor of the fill of every draw in
    // the scope.
    double weight() const { return program_->getWeight(); }

    // The unit the program gave the sampler; -1 when it declares none.
    int unitOf(const std::string& sampler) const { return program_->findSamplerUnit(sampler); }

    // Binds the texture on the unit and leaves that unit active; false (nothing bound) for
    // unit -1 or a null texture. A unit other than -1 is unbound at the end either way, so
    // a sampler whose texture is missing does not keep what an earlier draw left there.
    bool bind(int unit, const Core::Ref<Rend::Texture>& texture);

    // bind on the sampler's unit, then the plain texture environment there.
    bool bindPlain(const std::string& sampler, const Core::Ref<Rend::Texture>& texture);

private:
    static constexpr int kMaxBound = 4;

    Rend::Renderer& renderer_;
    Core::Ref<Rend::GLSLProgram> program_;
    int units_[kMaxBound] = {};
    int boundCount_ = 0;
};

} // namespace EFX
