#ifdef USE_2D_TEXTURES_FOR_ANIMATIONS
uniform isampler2D animations_vertices_buffer;
vec3 AnimationVertex(int n)
{
	return vec3(texelFetch(animations_vertices_buffer, ivec2(n % ANIMATION_TEXTURE_WIDTH, n / ANIMATION_TEXTURE_WIDTH), 0).xyz) / 2048.0;
}
#else
uniform isamplerBuffer animations_vertices_buffer;
vec3 AnimationVertex(int n)
{
	return vec3(texelFetch(animations_vertices_buffer, n).xyz) / 2048.0;
}
#endif
