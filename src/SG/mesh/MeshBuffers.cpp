// Mesh: GL buffer objects and the vertex arrays the batches are drawn from.
#include "SG/mesh/Mesh.h"

#include <GL/glew.h>

#include <cstring>
#include <memory>

namespace SG {

namespace {

// The GLEW flag is filled in by glewInit and reads false before it. The ARB buffer entry points
// may be null without the extension, so the methods here test this before calling one.
bool haveBufferObjects()
{
    return GLEW_ARB_vertex_buffer_object;
}

// Selects the unit that the texture coordinate pointer and enable calls after it act on. Without
// multitexture it does nothing, and those calls go to the single unit.
void clientTextureUnit(GLenum unit)
{
    if (GLEW_ARB_multitexture)
        glClientActiveTextureARB(unit);
}

// While an array buffer is bound, GL reads the pointer argument of the gl*Pointer calls as a byte
// offset into it; this makes such a pointer.
const GLvoid* bufferOffset(uint32_t bytes)
{
    return reinterpret_cast<const GLvoid*>(static_cast<uintptr_t>(bytes));
}

// Puts back a target's buffer binding at the end of a buffer's creation: made outside a draw
// (the load's end), a buffer left bound would turn the next client-array draw's pointers
// into offsets into it.
class ScopedBufferBinding {
public:
    explicit ScopedBufferBinding(GLenum target)
        : target_(target)
    {
        glGetIntegerv(target == GL_ARRAY_BUFFER_ARB ? GL_ARRAY_BUFFER_BINDING_ARB : GL_ELEMENT_ARRAY_BUFFER_BINDING_ARB,
                      &previous_);
    }
    ~ScopedBufferBinding()
    {
        // A name deleted meanwhile was unbound by GL.
        const GLuint previous = static_cast<GLuint>(previous_);
        glBindBufferARB(target_, previous != 0 && glIsBufferARB(previous) ? previous : 0);
    }
    // Not copyable: a copy's destructor would put the binding back a second time, perhaps too
    // early.
    ScopedBufferBinding(const ScopedBufferBinding&) = delete;
    ScopedBufferBinding& operator=(const ScopedBufferBinding&) = delete;

private:
    GLenum target_;
    GLint previous_ = 0;
};

} // namespace

// Moves a mesh from client arrays to buffers; a mesh without kClientArrays is left as it is.
void Mesh::createBuffers()
{
    if (!(flags & kClientArrays))
        return;
    createIndexBuffer();
    createVertexBuffer();
    flags = static_cast<uint16_t>((flags & ~(kBuffers | kClientArrays)) | kBuffers);
}

void Mesh::useClientArrays()
{
    if (!(flags & kBuffers))
        return;
    deleteIndexBuffer();
    deleteVertexBuffer();
    // With kBuffers cleared, createMissingBuffers leaves the mesh alone; otherwise the next
    // bindArrays would build the buffers again.
    flags = static_cast<uint16_t>((flags & ~kBuffers) | kClientArrays);
}

void Mesh::createVertexBuffer()
{
    if (!haveBufferObjects())
        return;
    deleteVertexBuffer();
    // Taken after the old buffer is deleted, so the binding saved is not that buffer's name.
    const ScopedBufferBinding keep(GL_ARRAY_BUFFER_ARB);
    glGenBuffersARB(1, &vertexBuffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer);

    // Interleaved layout: position, then normal, texture coordinate and tangent as present.
    bufferAttributes = static_cast<uint16_t>(flags & (kNormals | kTexCoords));
    // The fill loop reads tangents[i] for each vertex, so tangents go in only if they cover them
    // all. bufferAttributes records what the buffer holds, since flags can change afterwards, as
    // when computeTangents sets kTangents.
    if ((flags & kTangents) && tangentsCoverVertices())
        bufferAttributes |= kTangents;
    // Offsets are packed in order of presence, not at a fixed place per attribute. With all
    // present they are 0, 12, 24 and 32 and the stride is 44; with texture coordinates alone they
    // are 0 and 12 and the stride is 20. bindBufferArrays must walk them in this same order.
    attributeOffsets[0] = 0;
    uint32_t size = 12;
    int entry = 1;
    if (bufferAttributes & kNormals) {
        attributeOffsets[entry++] = size;
        size += 12;
    }
    if (bufferAttributes & kTexCoords) {
        attributeOffsets[entry++] = size;
        size += 8;
    }
    if (bufferAttributes & kTangents) {
        attributeOffsets[entry++] = size;
        size += 12;
    }
    stride = size;

    const size_t bytes = size_t(stride) * vertices.size();
    std::unique_ptr<uint8_t[]> data(new uint8_t[bytes == 0 ? 1 : bytes]);
    uint8_t* out = data.get();
    for (size_t i = 0; i < vertices.size(); ++i) {
        const MeshVertex& vertex = vertices[i];
        std::memcpy(out, &vertex.position, 12);
        out += 12;
        if (bufferAttributes & kNormals) {
            std::memcpy(out, &vertex.normal, 12);
            out += 12;
        }
        if (bufferAttributes & kTexCoords) {
            // Eight bytes from u take in v too, so v must directly follow u in MeshVertex.
            std::memcpy(out, &vertex.u, 8);
            out += 8;
        }
        if (bufferAttributes & kTangents) {
            std::memcpy(out, &tangents[i].tangent, 12);
            out += 12;
        }
    }
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(bytes), data.get(), GL_STATIC_DRAW_ARB);
    // On refusal the name is dropped and bindArrays falls back to client arrays. When
    // createMissingBuffers made the call, the cleared kBuffers also makes it skip the index
    // buffer.
    if (glGetError() == GL_OUT_OF_MEMORY) {
        flags &= static_cast<uint16_t>(~kBuffers);
        glDeleteBuffersARB(1, &vertexBuffer);
        vertexBuffer = 0;
    }
}

void Mesh::deleteVertexBuffer()
{
    if (!haveBufferObjects() || vertexBuffer == 0)
        return;
    if (glIsBufferARB(vertexBuffer))
        glDeleteBuffersARB(1, &vertexBuffer);
    vertexBuffer = 0;
}

void Mesh::createIndexBuffer()
{
    if (!haveBufferObjects())
        return;
    deleteIndexBuffer();
    const ScopedBufferBinding keep(GL_ELEMENT_ARRAY_BUFFER_ARB);
    glGenBuffersARB(1, &indexBuffer);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffer);

    size_t total = 0;
    for (Rend::IndexBatch& batch : batches) {
        // Offsets are in bytes: batches of 6 and 9 indices get 0 and 24, with a total of 15. The
        // copy below divides by four to get back to element 6.
        batch.setBufferOffset(static_cast<uint32_t>(total * sizeof(uint32_t)));
        total += batch.getCount();
    }
    std::unique_ptr<uint32_t[]> data(new uint32_t[total == 0 ? 1 : total]);
    for (Rend::IndexBatch& batch : batches) {
        batch.setFlags(Rend::IndexBatch::kInElementBuffer);
        if (batch.getCount() > 0)
            std::memcpy(data.get() + batch.getBufferOffset() / sizeof(uint32_t), batch.getIndices(),
                        batch.getCount() * sizeof(uint32_t));
    }
    glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(total * sizeof(uint32_t)), data.get(),
                    GL_STATIC_DRAW_ARB);
    if (glGetError() == GL_OUT_OF_MEMORY) {
        // The batches were marked before the upload, so the mark is taken back or they would still
        // count as lying in a buffer that is gone.
        for (Rend::IndexBatch& batch : batches)
            batch.setFlags(0);
        glDeleteBuffersARB(1, &indexBuffer);
        indexBuffer = 0;
    }
}

// Also unmarks the batches, which must not refer to offsets in a deleted buffer.
void Mesh::deleteIndexBuffer()
{
    if (!haveBufferObjects() || indexBuffer == 0)
        return;
    if (glIsBufferARB(indexBuffer))
        glDeleteBuffersARB(1, &indexBuffer);
    indexBuffer = 0;
    for (Rend::IndexBatch& batch : batches)
        batch.setFlags(0);
}

bool Mesh::buffersUsable() const
{
    return vertexBuffer != 0 && indexBuffer != 0 && haveBufferObjects() && glIsBufferARB(vertexBuffer) &&
           glIsBufferARB(indexBuffer);
}

void Mesh::createMissingBuffers()
{
    if (vertices.empty() || !(flags & kBuffers) || !haveBufferObjects())
        return;
    // A name GL no longer recognises counts as missing, just like zero, and is replaced.
    if (vertexBuffer == 0 || !glIsBufferARB(vertexBuffer))
        createVertexBuffer();
    if ((indexBuffer == 0 || !glIsBufferARB(indexBuffer)) && (flags & kBuffers)) // a refused vertex buffer clears it
        createIndexBuffer();
}

// Call before drawing, and unbindArrays after. The empty check also protects bindClientArrays,
// which reads vertices[0].
void Mesh::bindArrays()
{
    if (vertices.empty())
        return;
    createMissingBuffers();
    if (buffersUsable())
        bindBufferArrays();
    else
        bindClientArrays();
}

void Mesh::bindBufferArrays() const
{
    // Must precede the pointer calls: each captures the array buffer bound at that moment.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer);
    glVertexPointer(3, GL_FLOAT, static_cast<GLsizei>(stride), bufferOffset(attributeOffsets[0]));
    glEnableClientState(GL_VERTEX_ARRAY);
    int entry = 1;
    if (bufferAttributes & kNormals) {
        glNormalPointer(GL_FLOAT, static_cast<GLsizei>(stride), bufferOffset(attributeOffsets[entry++]));
        glEnableClientState(GL_NORMAL_ARRAY);
    }
    if (bufferAttributes & kTexCoords) {
        clientTextureUnit(GL_TEXTURE0_ARB);
        glTexCoordPointer(2, GL_FLOAT, static_cast<GLsizei>(stride), bufferOffset(attributeOffsets[entry++]));
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if ((bufferAttributes & kTangents) && GLEW_ARB_multitexture) {
        clientTextureUnit(GL_TEXTURE1_ARB); // stays current until unbindArrays
        glTexCoordPointer(3, GL_FLOAT, static_cast<GLsizei>(stride), bufferOffset(attributeOffsets[entry]));
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffer);
}

void Mesh::bindClientArrays() const
{
    // GL keeps these addresses until the draw, so vertices and tangents must not be resized before
    // unbindArrays.
    const MeshVertex& first = vertices[0];
    glVertexPointer(3, GL_FLOAT, sizeof(MeshVertex), &first.position);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (flags & kNormals) {
        glNormalPointer(GL_FLOAT, sizeof(MeshVertex), &first.normal);
        glEnableClientState(GL_NORMAL_ARRAY);
    }
    if (flags & kTexCoords) {
        clientTextureUnit(GL_TEXTURE0_ARB);
        glTexCoordPointer(2, GL_FLOAT, sizeof(MeshVertex), &first.u);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if ((flags & kTangents) && tangentsCoverVertices()) {
        // Without multitexture the tangents take the single unit's coordinates.
        clientTextureUnit(GL_TEXTURE1_ARB);
        glTexCoordPointer(3, GL_FLOAT, sizeof(MeshTangent), &tangents[0].tangent);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        clientTextureUnit(GL_TEXTURE0_ARB);
    }
}

void Mesh::unbindArrays()
{
    if (vertexBuffer != 0 && haveBufferObjects()) {
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        if (indexBuffer != 0)
            glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }
    // The buffer path enabled bufferAttributes and the client path flags; the union covers both,
    // and disabling an array that was not enabled is harmless.
    const uint16_t attributes = flags | bufferAttributes; // whichever path was bound
    glDisableClientState(GL_VERTEX_ARRAY);
    if (attributes & kNormals)
        glDisableClientState(GL_NORMAL_ARRAY);
    if (attributes & kTexCoords) {
        clientTextureUnit(GL_TEXTURE0_ARB);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (attributes & kTangents) {
        clientTextureUnit(GL_TEXTURE1_ARB);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        // Leaves unit 0 current, which the buffer path had not done after setting its tangents.
        clientTextureUnit(GL_TEXTURE0_ARB);
    }
}

} // namespace SG
