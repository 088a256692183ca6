layout(triangles) in;
layout(triangle_strip, max_vertices = 3) out;

in vec2 v_tex_coord[];
flat in float v_tex_id[];
flat in float v_alpha_test[];
in vec2 v_lightmap_coord[];
in vec3 v_world_pos[];

out vec2 f_tex_coord;
flat out float f_tex_id;
flat out float f_alpha_test;
out vec2 f_lightmap_coord;
flat out float f_normal_light;

// One normal per triangle: faces turned to the sky get a little more light.
void main()
{
	vec3 normal = normalize(cross(v_world_pos[1] - v_world_pos[0], v_world_pos[2] - v_world_pos[0]));
	float normal_light = 0.85 + 0.15 * abs(normal.z);
	for (int i = 0; i < 3; ++i)
	{
		f_tex_coord = v_tex_coord[i];
		f_tex_id = v_tex_id[i];
		f_alpha_test = v_alpha_test[i];
		f_lightmap_coord = v_lightmap_coord[i];
		f_normal_light = normal_light;
		gl_Position = gl_in[i].gl_Position;
		EmitVertex();
	}
	EndPrimitive();
}
