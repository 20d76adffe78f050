#pragma once

#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Shaders/ShaderLang/ShaderParser.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/ScriptMapper.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/ShaderTables.h"

#include <string>

namespace TestSupport {

// Fresh shader tables, the object model, no error shader and empty shader queues; shaders made with
// MakeShader build on the current device (none: renderer 4).
class ShaderRuntimeTest : public ShaderTablesTest {
protected:
    void SetUp() override {
        ShaderTablesTest::SetUp();
        EnsureObjectModel();
        Shader::ResetStaticStateForTests();
        ShaderLang::SetCurrentShaderName("");
    }
    void TearDown() override {
        Shader::ResetStaticStateForTests();
        ShaderTablesTest::TearDown();
    }

    static ObjectHandle<Shader> MakeShader(const std::string& text) {
        ObjectHandle<Shader> shader = MakeObject<Shader>(kMemShader);
        shader->SetScript(text.c_str());
        return shader;
    }

    // A pass whose vertex and fragment programs are text sub-programs (usable without a device).
    static std::string Pass(const std::string& name, const std::string& state = "") {
        return "pass { name \"" + name + "\" " + state +
               " program \"vp\" { subprogram \"gles3 \" { \"vertex\" } }"
               " program \"fp\" { subprogram \"gles3 \" { \"fragment\" } } }\n";
    }
    static std::string ShaderText(const std::string& name, const std::string& body, const std::string& tail = "") {
        return "shader \"" + name + "\" {\n" + body + "\n" + tail + "}\n";
    }
};

} // namespace TestSupport
