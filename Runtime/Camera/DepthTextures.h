#pragma once

class Shader;

// "Hidden/Camera-DepthNormalTexture" (the script mapper's, else the built-in resource) when it builds and
// has a supported sub-shader; null otherwise.
Shader* GetDepthNormalsShader();
