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

uniform mat4 view_matrix;
uniform int first_animation_vertex_number;
uniform int enabled_groups_mask;
uniform vec3 light_pos;

in int vertex_id;
in int groups_mask;

flat out float f_visible;

// Projects the vertex away from the light onto the floor below the object.
void main()
{
	vec3 pos = AnimationVertex(first_animation_vertex_number + vertex_id);
	f_visible = (groups_mask & enabled_groups_mask) != 0 ? 1.0 : 0.0;
	float height = max(light_pos.z - pos.z, 0.05);
	float t = light_pos.z / height;
	vec3 floor_pos = light_pos + (pos - light_pos) * t;
	floor_pos.z = 0.01;
	gl_Position = view_matrix * vec4(floor_pos, 1.0);
}
