/*
 * Implements every Render call by appending a Call and handing it back, so each method fills in
 * only the fields its arguments need. Fields a call does not use keep the defaults Record writes.
 * Tests read the ordered list with GetCalls and Reset it between frames. The aspect is a settable
 * constant, since nothing is drawn.
 */
#pragma once
// A Render that draws nothing and records every call it receives, in order,
// with its arguments. The records are plain values in an array that keeps its
// capacity, so recording a frame allocates nothing once warm.
#include <cstdint>
#include <string>

#include "Velmora/Memory/Memory.h"
#include "Velmora/Render/Render.h"

namespace SceneTest
{
class RecordingRender : public Velmora::Render
{
public:
    // One tag per overridden call; the two Draw overloads get OpDraw and OpDrawPlain, so the two
    // stay distinct in the record.
    enum Op
    {
        OpInit,
        OpExit,
        OpSetColorClearValue,
        OpSetDepthClearValue,
        OpClear,
        OpSetViewMatrix,
        OpSetProjectionMatrix,
        OpSetAmbientLight,
        OpSetLights,
        OpSetLight,
        OpSetFog,
        OpSetShader,
        OpSetTarget,
        OpDraw,
        OpSwapBuffers,
        OpSetTexture,
        OpDrawPlain
    };

    // Fields an Op does not use stay at Record's defaults (null object, 0, identity matrix, zero
    // colour), so tests can compare them as well.
    struct Call
    {
        Op m_Op;
        void const* m_Object;                       // drawable, light, fog, shader, target, texture
        int m_Int;                                  // clear flags, light count or index, texture unit
        Velmora::Matrix4T<Velmora::Fixed> m_Matrix; // view, projection, light or drawable matrix
        Velmora::Vector4T<float> m_Color;           // shader colour, ambient colour (w = 0)
    };

    static RecordingRender* Create() { return Velmora::NewObject<RecordingRender>(); }

    // The default aspect is raw 0xC000, three quarters of 0x10000 (one), until SetAspect changes
    // it; room for 64 calls is reserved up front.
    RecordingRender() : m_Aspect(Velmora::Fixed::FromRaw(0xC000)) { m_Calls.reserve(64); }
    ~RecordingRender() override {}

    void SetAspect(Velmora::Fixed aspect) { m_Aspect = aspect; }
    // Forget the calls, keep the storage.
    void Reset() { m_Calls.clear(); }
    Velmora::Array<Call> const& GetCalls() const { return m_Calls; }

    bool Init() override
    {
        Record(OpInit);
        return true;
    }
    void Exit() override { Record(OpExit); }
    bool IsRenderable() const override { return true; }
    Velmora::Fixed GetAspect() const override { return m_Aspect; }
    void SetColorClearValue(Velmora::Vector4T<float> const& color) override
    {
        Record(OpSetColorClearValue).m_Color = color;
    }
    void SetDepthClearValue(Velmora::Fixed depth) override
    {
        // Depth is stored as its raw fixed-point bits in the int field, so tests compare raw
        // values.
        Record(OpSetDepthClearValue).m_Int = depth.GetRaw();
    }
    void Clear(int flags) override { Record(OpClear).m_Int = flags; }
    void SetViewMatrix(Velmora::Matrix4T<Velmora::Fixed> const& m) override
    {
        Record(OpSetViewMatrix).m_Matrix = m;
    }
    void SetProjectionMatrix(Velmora::Matrix4T<Velmora::Fixed> const& m) override
    {
        Record(OpSetProjectionMatrix).m_Matrix = m;
    }
    void SetAmbientLight(Velmora::Vector3T<float> const& c) override
    {
        // The ambient colour has no alpha, so w is stored as 0.
        Record(OpSetAmbientLight).m_Color = Velmora::Vector4T<float>(c.x, c.y, c.z, 0.0f);
    }
    void SetLights(short count) override { Record(OpSetLights).m_Int = count; }
    void SetLight(short index, Velmora::Light* light, Velmora::Matrix4T<Velmora::Fixed> const& world) override
    {
        // A light call carries the light, its index and its world matrix in one record.
        Call& c = Record(OpSetLight, light);
        c.m_Int = index;
        c.m_Matrix = world;
    }
    void SetFog(Velmora::Fog* fog) override { Record(OpSetFog, fog); }
    void SetShader(Velmora::Shader* shader, Velmora::Vector4T<float> const& color) override
    {
        Record(OpSetShader, shader).m_Color = color;
    }
    void SetTarget(Velmora::RenderTarget* target) override { Record(OpSetTarget, target); }
    void Draw(Velmora::Drawable* drawable, Velmora::Matrix4T<Velmora::Fixed> const& world) override
    {
        Record(OpDraw, drawable).m_Matrix = world;
    }
    void SwapBuffers() override { Record(OpSwapBuffers); }
    void SetTexture(int unit, Velmora::Texture* texture) override
    {
        Record(OpSetTexture, texture).m_Int = unit;
    }
    void Draw(Velmora::Drawable* drawable) override { Record(OpDrawPlain, drawable); }

private:
    // Appends a record with defaults and returns a reference to it; every caller writes its fields
    // at once, before any further Record call.
    Call& Record(Op op, void const* object = nullptr)
    {
        m_Calls.push_back(
            Call{op, object, 0, Velmora::Matrix4T<Velmora::Fixed>::Identity, Velmora::Vector4T<float>()});
        return m_Calls.back();
    }

    Velmora::Fixed m_Aspect;
    Velmora::Array<Call> m_Calls;
};
} // namespace SceneTest
